/*
 * Runs the forms program on a Qt event loop and gives smoke tests a session that drives it without
 * one. Installation binds its scheduler, backend, dialogs and clipboard into the forms globals for
 * as long as it lives. TerminationSignals turns termination signals into a byte on a pipe, which a
 * socket notifier reads in the event loop to close the forms. run builds the QApplication,
 * installs both, queues the start routine for the loop's first turn and quits when no form is
 * left. Session keeps its own QApplication and Installation, sends synthetic mouse, key, wheel and
 * drop events straight to widgets, pumps events itself and reads widget state back.
 */
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QMessageBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QWheelEvent>
#include <QWindow>
#include <QIcon>
#include <QPointer>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "formsqt/run.hpp"
#include "forms/application.hpp"
#include "forms/form.hpp"
#include "qt_internal.hpp"

namespace formsqt {

namespace {

// Everything the forms need of Qt, installed for as long as it lives.
struct Installation {
    // These are members so the addresses the constructor hands to the forms globals stay valid
    // until the destructor clears them; the members are destroyed only after the destructor body
    // has run.
    QtScheduler scheduler;
    QtBackend backend;
    QtDialogs dialogs;
    QtClipboard clipboard;

    Installation() {
        runtime::Scheduler::setCurrent(&scheduler);
        forms::Application::instance().setBackend(&backend);
        forms::setDialogs(&dialogs);
        forms::setClipboard(&clipboard);
        // Ending the forms application quits the Qt loop, so app.exec() in run returns.
        forms::Application::instance().setOnEnd([] { QCoreApplication::quit(); });
    }
    ~Installation() {
        // The application is reset while its backend is still installed, and each global is
        // cleared before the member it points at is destroyed.
        forms::Application::instance().reset();
        forms::Application::instance().setBackend(nullptr);
        forms::setClipboard(nullptr);
        forms::setDialogs(nullptr);
        runtime::Scheduler::setCurrent(nullptr);
        deleteRetiredWidgets();
    }

    // An unloaded form's window and a removed control's widget go by
    // deleteLater. Qt deletes such an object only in an event loop entered
    // after the call, never in processEvents at the level where it was made,
    // and the QApplication's end drops the pending deletions without deleting
    // their objects: so the retired widgets are deleted here, before the
    // application goes.
    static void deleteRetiredWidgets() {
        // A null receiver covers every object, and the event type limits the pass to deferred
        // deletions, so no other posted event runs during teardown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// SIGTERM (a logout, a shutdown), SIGHUP (the session or the terminal gone;
// logind sends it right after its SIGTERM) and SIGINT (Ctrl+C) close the
// program's windows as the user would, first loaded first, so each saves what
// it keeps; a window that stays open after that does not hold the program up.
// The handler only writes a byte to a pipe; the closing runs in the event
// loop. A SIGHUP the program was started to ignore (nohup) stays ignored.
// Once a signal has come the program is ending, and the signals that follow
// it change nothing up to the process's end.
int signalPipe[2] = {-1, -1};
// The handler sets this and the destructor reads it; volatile sig_atomic_t is the type a signal
// handler may write.
volatile std::sig_atomic_t signalled = 0;

// Only write is called here because it is async-signal-safe. The pipe is non-blocking, so a full
// pipe drops the byte instead of blocking the handler, and a byte already waiting still wakes the
// notifier.
void onSignal(int) {
    signalled = 1;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

class TerminationSignals {
public:
    TerminationSignals() {
        // If the pipe cannot be made, nothing is installed: notifier_ stays null, the destructor
        // returns at once and the signals keep their previous actions.
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        signalled = 0;
        notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
            char buf[16];
            // The loop reads until read returns 0 or fails with EAGAIN on the non-blocking pipe,
            // so several signals that arrive before the loop wakes lead to one closeEverything.
            while (::read(signalPipe[0], buf, sizeof buf) > 0) {
            }
            closeEverything();
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        // SA_RESTART restarts system calls the signal interrupts elsewhere, so they do not fail
        // with EINTR.
        sa.sa_flags = SA_RESTART;
        for (Caught& c : caught_) {
            if (c.signal == SIGHUP) {
                struct sigaction now {};
                // A SIGHUP already set to SIG_IGN is skipped, which leaves installed false, so the
                // destructor never touches it either.
                if (::sigaction(SIGHUP, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
            }
            // The previous action is kept in c.old so the destructor can put it back.
            c.installed = ::sigaction(c.signal, &sa, &c.old) == 0;
        }
    }
    ~TerminationSignals() {
        if (!notifier_) return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (Caught& c : caught_)
            if (c.installed) ::sigaction(c.signal, signalled ? &ignore : &c.old, nullptr);
        // The notifier goes before its descriptor is closed, so it never watches a closed file.
        notifier_.reset();
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }

private:
    // Each loaded form is asked to close as if by the user; a form that an earlier form's close
    // has already unloaded is skipped by the isLoaded check. End runs only when the closes have
    // not already ended the application.
    static void closeEverything() {
        auto& app = forms::Application::instance();
        guarded([&] {
            forms::Dispatch(nullptr, [&] {
                for (forms::Form* f : app.loadedForms())
                    if (f->isLoaded()) f->userClose();
                if (!app.ended()) forms::End();
            });
        });
        // The loop keeps running while forms stay loaded and the application has not ended.
        if (app.ended() || app.loadedForms().empty()) QCoreApplication::quit();
    }
    struct Caught {
        int signal;
        bool installed = false;
        struct sigaction old {};
    };
    std::unique_ptr<QSocketNotifier> notifier_;
    // Each entry starts with installed false and a zeroed old action; the constructor fills both.
    Caught caught_[3] = {{SIGTERM}, {SIGHUP}, {SIGINT}};
};

}  // namespace

int run(int& argc, char** argv, const std::function<void()>& start) {
    QApplication app(argc, argv);
    // Closing the last window does not end the program; only the forms' End or the empty-forms
    // check after start does.
    app.setQuitOnLastWindowClosed(false);
    int rc = 0;
    {
        // Both live in this inner scope so they are torn down, termination first, before the
        // QApplication is destroyed.
        Installation inst;
        TerminationSignals termination;
        // A zero timer runs start once exec has entered the loop. If start leaves no form loaded,
        // the program quits at once; otherwise it would wait forever, because quitting on the last
        // closed window is off.
        QTimer::singleShot(0, [&] {
            guarded([&] { forms::Dispatch(nullptr, start); });
            auto& a = forms::Application::instance();
            if (a.ended() || a.loadedForms().empty()) QCoreApplication::quit();
        });
        rc = app.exec();
    }
    return rc;
}

// ---- sessions for smoke tests ----

struct Session::Impl {
    // argc and argv live as long as the QApplication because Qt requires them to stay valid for
    // its whole life; arg0 is a writable array for the same reason.
    int argc = 1;
    char arg0[16] = "dovetune";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<Installation> inst;
    // Filled by the timers that answerNextMessageBox and answerNextInputBox arm.
    std::optional<ShownBox> lastBox;
};

Session::Session() : impl_(new Impl) {
    impl_->app = std::make_unique<QApplication>(impl_->argc, impl_->argv);
    impl_->app->setQuitOnLastWindowClosed(false);
    impl_->inst = std::make_unique<Installation>();
    // A session never enters exec, so it clears the quit callback that the Installation set.
    forms::Application::instance().setOnEnd(nullptr);
}

Session::~Session() {
    // The installation goes first and deletes the retired widgets; the processEvents pass handles
    // what that teardown posted before the QApplication itself is destroyed.
    impl_->inst.reset();
    QCoreApplication::processEvents();
    impl_->app.reset();
    delete impl_;
}

// At least one pass runs, even for ms of 0 or less. Each pass delivers posted events, processes
// events for up to 5 ms and sleeps 1 ms so the loop does not spin.
void Session::processEvents(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
}

int Session::beatPace() const { return impl_->inst->scheduler.beatPace(); }

unsigned long long Session::changesHeard() const { return impl_->inst->scheduler.changesHeard(); }

// Returns true as soon as pred holds. At the deadline it returns one more check of pred, so a
// condition met during the last pass still counts; with a timeout of 0, pred is tested twice and
// no events are pumped.
bool Session::waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return pred();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace {
// Any value other than the right or middle code, including combined bits, becomes the left button.
Qt::MouseButton qtButtonOf(int button) {
    return button == forms::vbRightButton ? Qt::RightButton
           : button == forms::vbMiddleButton ? Qt::MiddleButton : Qt::LeftButton;
}
Qt::MouseButtons qtButtonsOf(int bits) {
    Qt::MouseButtons b;
    if (bits & forms::vbLeftButton) b |= Qt::LeftButton;
    if (bits & forms::vbRightButton) b |= Qt::RightButton;
    if (bits & forms::vbMiddleButton) b |= Qt::MiddleButton;
    return b;
}
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons buttons) {
    QPointF local(at);
    QPointF global(w->mapToGlobal(at));
    QMouseEvent e(type, local, global, b, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
// The buttons state follows Qt's convention: a press carries held | b and a release carries held
// only. For example, a right click with left held sends Left|Right on the press and Left on the
// release. The QPointer stops the sequence when a handler deletes the widget, as a click that
// unloads a form does.
void sendClick(QWidget* w, QPoint at, int button, int held = 0, bool twice = false) {
    QPointer<QWidget> target(w);
    Qt::MouseButton b = qtButtonOf(button);
    Qt::MouseButtons before = qtButtonsOf(held);
    sendMouse(w, QEvent::MouseButtonPress, at, b, before | b);
    if (target) sendMouse(w, QEvent::MouseButtonRelease, at, b, before);
    if (!twice) return;
    // A double click goes press, release, double-click, release: the double-click event takes the
    // place of the second press.
    if (target) sendMouse(w, QEvent::MouseButtonDblClick, at, b, before | b);
    if (target) sendMouse(w, QEvent::MouseButtonRelease, at, b, before);
}
QWidget* mouseTarget(QWidget* w) {
    // A scroll area takes its mouse events on its viewport, not on the frame around it.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
    return w;
}
}  // namespace

bool Session::click(forms::Control& c, int button, int held) {
    QWidget* w = QtBackend::widgetOf(c);
    if (!w) return false;
    QWidget* target = mouseTarget(w);
    sendClick(target, target->rect().center(), button, held);
    return true;
}

bool Session::clickForm(forms::Form& f, int x, int y, int button, int held) {
    QWidget* w = QtBackend::windowOf(f);
    if (!w) return false;
    // The real cursor moves to the point too, so code that reads the cursor position sees the
    // click there; x and y are client-area coordinates.
    QCursor::setPos(w->screen(), w->mapToGlobal(QPoint(x, y)));
    sendClick(w, QPoint(x, y), button, held);
    return true;
}

bool Session::doubleClick(forms::Control& c) {
    QWidget* w = QtBackend::widgetOf(c);
    if (!w) return false;
    QWidget* target = mouseTarget(w);
    sendClick(target, target->rect().center(), forms::vbLeftButton, 0, true);
    return true;
}

bool Session::doubleClickForm(forms::Form& f, int x, int y) {
    QWidget* w = QtBackend::windowOf(f);
    if (!w) return false;
    sendClick(w, QPoint(x, y), forms::vbLeftButton, 0, true);
    return true;
}

bool Session::clickLine(forms::Control& list, long i, bool twice, int button) {
    auto* lw = qobject_cast<QListWidget*>(QtBackend::widgetOf(list));
    // The cast below cannot overflow because i has been checked against count().
    if (!lw || i < 0 || i >= lw->count()) return false;
    QRect r = lw->visualItemRect(lw->item(static_cast<int>(i)));
    // An empty rectangle gives no point to click, and the call returns false.
    if (r.isEmpty()) return false;
    sendClick(lw->viewport(), r.center(), button, 0, twice);
    return true;
}

namespace {
// Enter, move and drop on the window at a point of its client area.
int sendDrop(QWidget* window, QPoint at, const std::vector<std::string>& paths) {
    // A file manager's text/uri-list: each name's bytes percent-encoded.
    QMimeData data;
    std::string list;
    // An entry holding "://" is taken as a URI as it stands; any other entry goes through
    // forms::fileUri. Each line ends in CR LF, as text/uri-list requires, so two paths give two
    // lines.
    for (const std::string& p : paths) list += (p.find("://") != std::string::npos ? p : forms::fileUri(p)) + "\r\n";
    // With no paths, no format is set and an empty drag is still offered.
    if (!list.empty()) data.setData("text/uri-list", QByteArray::fromStdString(list));
    Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QPointF point(at);
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // Acceptance is cleared first, so isAccepted afterwards reflects only what the window's
    // handler did.
    enter.setAccepted(false);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        // A refused enter is balanced by a leave, as a real drag that goes away would send.
        QApplication::sendEvent(window, &leave);
        return 0;
    }
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QDropEvent drop(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(window, &drop);
    if (!drop.isAccepted()) return 0;
    // The result is 0 when refused, 2 for a move, and 1 for any other accepted action.
    return drop.dropAction() == Qt::MoveAction ? 2 : 1;
}
}  // namespace

int Session::dropFiles(forms::Control& c, const std::vector<std::string>& paths) {
    QWidget* w = QtBackend::widgetOf(c);
    if (!w || !w->window()) return -1;
    QWidget* window = w->window();
    // The drop goes to the top-level window, so the control's centre is mapped into that window's
    // coordinates.
    return sendDrop(window, w->mapTo(window, w->rect().center()), paths);
}

int Session::dropFiles(forms::Form& f, const std::vector<std::string>& paths) {
    QWidget* w = QtBackend::windowOf(f);
    if (!w) return -1;
    return sendDrop(w, w->rect().center(), paths);
}

bool Session::wheel(forms::Form& f, int x, int y, int notches) {
    QWidget* w = QtBackend::windowOf(f);
    if (!w) return false;
    // childAt finds the deepest child under the point, and the wheel goes to it, not to the
    // window.
    QWidget* target = w->childAt(x, y);
    if (!target) target = w;
    QPoint local = target->mapFrom(w, QPoint(x, y));
    // Qt counts 120 angle units per notch, so notches of -2 give an angleDelta of (0, -240);
    // positive values scroll away from the user.
    QWheelEvent e(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    return true;
}

namespace {
int qtKeyOf(int code) {
    // Qt's letter and digit keys share their ASCII codes, so these pass through unchanged; F1 + 3
    // becomes Qt::Key_F4. A code that is not mapped gives 0.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
    if (code >= forms::vbKeyF1 && code < forms::vbKeyF1 + 12) return Qt::Key_F1 + (code - forms::vbKeyF1);
    switch (code) {
        case forms::vbKeyBack: return Qt::Key_Backspace;
        case forms::vbKeyTab: return Qt::Key_Tab;
        case forms::vbKeyReturn: return Qt::Key_Return;
        case forms::vbKeyEscape: return Qt::Key_Escape;
        case forms::vbKeySpace: return Qt::Key_Space;
        case forms::vbKeyDelete: return Qt::Key_Delete;
        case forms::vbKeyLeft: return Qt::Key_Left;
        case forms::vbKeyRight: return Qt::Key_Right;
        case forms::vbKeyUp: return Qt::Key_Up;
        case forms::vbKeyDown: return Qt::Key_Down;
        case forms::vbKeyPageUp: return Qt::Key_PageUp;
        case forms::vbKeyPageDown: return Qt::Key_PageDown;
        case forms::vbKeyHome: return Qt::Key_Home;
        case forms::vbKeyEnd: return Qt::Key_End;
        default: return 0;
    }
}
}  // namespace

bool Session::pressKey(forms::Form& f, int keyCode, int shift, const std::string& text) {
    QWidget* w = QtBackend::windowOf(f);
    if (!w) return false;
    // Keys go to the window's focus widget, or to the window itself when none has focus.
    QWidget* target = w->focusWidget() ? w->focusWidget() : w;
    Qt::KeyboardModifiers mods;
    if (shift & forms::vbShiftMask) mods |= Qt::ShiftModifier;
    if (shift & forms::vbCtrlMask) mods |= Qt::ControlModifier;
    if (shift & forms::vbAltMask) mods |= Qt::AltModifier;
    int key = qtKeyOf(keyCode);
    if (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)) key = Qt::Key_Backtab;  // as X11 delivers Shift+Tab
    QKeyEvent press(QEvent::KeyPress, key, mods, toQ(text));
    QApplication::sendEvent(target, &press);
    // The press handler may delete the target, for example when Escape unloads the form, so the
    // release is sent only if it still exists.
    QPointer<QWidget> still(target);
    if (still) {
        QKeyEvent release(QEvent::KeyRelease, key, mods, toQ(text));
        QApplication::sendEvent(still, &release);
    }
    return true;
}

namespace {
Session::ShownBox shownBox(QWidget* box, const QString& text) {
    QFontInfo face(box->font());
    // Records the dialog's title, its text, and its font's family and point size.
    return {fromQ(box->windowTitle()), fromQ(text), fromQ(face.family()), face.pointSizeF()};
}
}  // namespace

forms::Control* Session::focusedControl() const {
    QWidget* now = QApplication::focusWidget();
    if (!now) return nullptr;
    // The innermost control whose widget holds the focus widget (a text box
    // inside a picture box is the text box).
    forms::Control* found = nullptr;
    QWidget* foundWidget = nullptr;
    for (forms::Form* f : forms::Application::instance().loadedForms())
        for (forms::Control* c : f->controls()) {
            QWidget* w = QtBackend::widgetOf(*c);
            if (!w || (w != now && !w->isAncestorOf(now))) continue;
            // A widget inside the one found so far replaces it, so the result does not depend on
            // the order of forms or controls. It is nullptr when the focus lies outside every
            // control's widget.
            if (!foundWidget || foundWidget->isAncestorOf(w)) {
                found = c;
                foundWidget = w;
            }
        }
    return found;
}

forms::Picture Session::windowIcon(forms::Form& f) const {
    QWidget* w = QtBackend::windowOf(f);
    if (!w) return {};
    QWindow* h = w->windowHandle();
    // The native window's icon is used once one exists; before that, the widget's.
    QIcon icon = h ? h->icon() : w->windowIcon();
    QList<QSize> sizes = icon.availableSizes();
    if (icon.isNull() || sizes.isEmpty()) return {};
    // The first available size is taken, and RGBA8888 gives bytes in R, G, B, A order for
    // fromRgba.
    QImage img = icon.pixmap(sizes.front()).toImage().convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(img.width()) * img.height() * 4);
    for (int y = 0; y < img.height(); ++y)
        std::copy_n(img.constScanLine(y), img.width() * 4, rgba.begin() + static_cast<std::ptrdiff_t>(y) * img.width() * 4);
    return forms::Picture::fromRgba(img.width(), img.height(), std::move(rgba));
}

std::optional<Session::ShownBox> Session::lastBox() const { return impl_->lastBox; }

void Session::answerNextMessageBox(int answer) {
    // The timer has no parent and polls every 10 ms, so it keeps polling until a modal box
    // appears; it also fires inside the box's own nested event loop. It must be armed before the
    // box is shown, and the session must outlive it because the lambda uses impl_.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [this, timer, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        impl_->lastBox = shownBox(box, box->text());
        // A value not listed answers Ok.
        QMessageBox::StandardButton want = answer == forms::vbYes ? QMessageBox::Yes
                                           : answer == forms::vbNo ? QMessageBox::No
                                           : answer == forms::vbCancel ? QMessageBox::Cancel
                                           : answer == forms::vbRetry ? QMessageBox::Retry
                                           : answer == forms::vbAbort ? QMessageBox::Abort
                                           : answer == forms::vbIgnore ? QMessageBox::Ignore : QMessageBox::Ok;
        if (QAbstractButton* b = box->button(want)) b->click();
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

void Session::answerNextInputBox(std::optional<std::string> text) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [this, timer, text] {
        auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        impl_->lastBox = shownBox(dlg, dlg->labelText());
        // A value is typed in and accepted; nullopt rejects the dialog, as Cancel would.
        if (text) {
            dlg->setTextValue(toQ(*text));
            dlg->accept();
        } else {
            dlg->reject();
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

bool Session::grabScreen(const std::string& pngPath) {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return false;
    // Window id 0 grabs the whole screen; a null pixmap makes the call return false.
    QPixmap shot = s->grabWindow(0);
    return !shot.isNull() && shot.save(toQ(pngPath), "PNG");
}

forms::Picture Session::grabControl(forms::Control& c) {
    QWidget* w = QtBackend::widgetOf(c);
    if (!w) return {};
    // grab renders the widget itself into a pixmap, so other windows on top of it do not affect
    // the result.
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(img.width()) * img.height() * 4);
    for (int y = 0; y < img.height(); ++y)
        std::copy_n(img.constScanLine(y), img.width() * 4, rgba.begin() + static_cast<std::ptrdiff_t>(y) * img.width() * 4);
    return forms::Picture::fromRgba(img.width(), img.height(), std::move(rgba));
}

int Session::textWidth(forms::Control& c, const std::string& text) const {
    QWidget* w = QtBackend::widgetOf(c);
    if (!w) return -1;
    // The width in pixels of the text in the widget's own font; -1 means the control has no
    // widget.
    return QFontMetrics(w->font()).horizontalAdvance(toQ(text));
}

bool Session::scrollBarsShown(forms::Control& c, bool& horizontal, bool& vertical) const {
    auto* area = qobject_cast<QAbstractScrollArea*>(QtBackend::widgetOf(c));
    // Both outputs are cleared first, so a false return leaves them false.
    horizontal = vertical = false;
    if (!area) return false;
    horizontal = area->horizontalScrollBar()->isVisible();
    vertical = area->verticalScrollBar()->isVisible();
    return true;
}

std::vector<std::string> Session::listLines(forms::Control& list) const {
    std::vector<std::string> lines;
    if (auto* l = qobject_cast<QListWidget*>(QtBackend::widgetOf(list)))
        for (int i = 0; i < l->count(); ++i) lines.push_back(fromQ(l->item(i)->text()));
    return lines;
}

std::vector<long> Session::linesInView(forms::Control& list) const {
    std::vector<long> rows;
    auto* l = qobject_cast<QListWidget*>(QtBackend::widgetOf(list));
    if (!l) return rows;
    const QRect view = l->viewport()->rect();
    for (int i = 0; i < l->count(); ++i)
        if (view.intersects(l->visualItemRect(l->item(i)))) rows.push_back(i);
    return rows;
}

long Session::listCurrentRow(forms::Control& list) const {
    auto* l = qobject_cast<QListWidget*>(QtBackend::widgetOf(list));
    // -1 when the control is not a list or the list has no current row.
    return l ? l->currentRow() : -1;
}

std::string Session::platformName() const { return fromQ(QGuiApplication::platformName()); }

bool Session::windowShown(forms::Form& f) const {
    QWidget* w = QtBackend::windowOf(f);
    return w && w->isVisible();
}

unsigned long Session::nativeWindow(forms::Form& f) const {
    QWidget* w = QtBackend::windowOf(f);
    QWindow* shown = w ? w->windowHandle() : nullptr;
    // 0 until a native window exists.
    return shown ? static_cast<unsigned long>(shown->winId()) : 0;
}

void Session::onNextPopup(std::function<std::string()> fn) { QtBackend::setNextPopupHook(std::move(fn)); }

bool Session::windowPosition(forms::Form& f, int& x, int& y) const {
    QWidget* w = QtBackend::windowOf(f);
    if (!w) return false;
    // Gives the client area's top-left corner on the screen, not the frame's.
    QPoint p = w->mapToGlobal(QPoint(0, 0));
    x = p.x();
    y = p.y();
    return true;
}

}  // namespace formsqt
