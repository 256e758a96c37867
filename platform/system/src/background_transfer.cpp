/*
 * Runs the work on its own thread and posts the outcome it returns to the scheduler current at
 * construction. The posted task shares State, so it can still see whether the owner wants the
 * outcome.
 */
#include "background_transfer.hpp"

#include <utility>

#include "runtime/scheduler.hpp"
#include "transfer_cut.hpp"

namespace sys {

struct BackgroundTransfer::State {
    TransferCut cut;
    bool wanted = true;  // read and written on the UI thread only
};

BackgroundTransfer::BackgroundTransfer(Work work) : state_(std::make_shared<State>()) {
    runtime::Scheduler* ui = &runtime::Scheduler::current();
    thread_ = std::thread([state = state_, ui, work = std::move(work)] {
        Outcome outcome = work(state->cut);
        if (!outcome) return;
        // The posted task holds its own share of State, so it may run after the destructor has
        // ended; wanted is false by then, and the outcome is skipped.
        ui->post([state, outcome = std::move(outcome)] {
            if (state->wanted) outcome();
        });
    });
}

BackgroundTransfer::~BackgroundTransfer() {
    state_->wanted = false;
    state_->cut.abandon();
    if (thread_.joinable()) thread_.join();
}

}  // namespace sys
