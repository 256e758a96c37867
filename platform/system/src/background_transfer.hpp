// A libcurl transfer on a thread of its own, so that the window that asked
// for it keeps painting and taking keys while a server takes its time. The
// mail's Send and the URL download run on it.
//
//     job_ = std::make_unique<BackgroundTransfer>([=](TransferCut& cut) {
//         Result r = transfer(cut, ...);     // on the transfer's thread
//         return [=] { done(r); };           // then on the UI thread
//     });
//
// The outcome the work returns is posted onto the UI thread (the scheduler
// current when the transfer starts). Destroying the object first abandons
// the transfer: its connection is cut at once, the thread is waited for
// (milliseconds), and the outcome is not run.
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace sys {

class TransferCut;

class BackgroundTransfer {
public:
    using Outcome = std::function<void()>;
    // Runs on the transfer's thread; reports its failures in its outcome
    // rather than throwing them.
    using Work = std::function<Outcome(TransferCut& cut)>;

    explicit BackgroundTransfer(Work work);
    ~BackgroundTransfer();
    BackgroundTransfer(const BackgroundTransfer&) = delete;
    BackgroundTransfer& operator=(const BackgroundTransfer&) = delete;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace sys
