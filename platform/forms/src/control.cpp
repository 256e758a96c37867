/*
 * Implements the behaviour shared by every control: registration with its container and form,
 * geometry kept in twips and converted through the form's scale, and visibility and enabling that
 * hand the focus on through the form. It also keeps the tab order in the form's list and the
 * z-order in the parent's list of children, and turns input (clicks, mouse, file drops) into
 * raised events. Every property setter ends in changed(), which tells the form's backend peer,
 * unless the control is detached. The constructor registers at once, announce() later syncs the
 * tab order and tells the peer, and detach() (also run by the destructor) unregisters only once.
 */
#include "forms/control.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "forms/application.hpp"
#include "forms/backend.hpp"
#include "forms/form.hpp"
#include "runtime/error.hpp"

namespace forms {

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Label: return "Label";
        case Kind::TextBox: return "TextBox";
        case Kind::CommandButton: return "CommandButton";
        case Kind::CheckBox: return "CheckBox";
        case Kind::OptionButton: return "OptionButton";
        case Kind::ListBox: return "ListBox";
        case Kind::ComboBox: return "ComboBox";
        case Kind::Image: return "Image";
        case Kind::PictureBox: return "PictureBox";
        case Kind::Frame: return "Frame";
        case Kind::Shape: return "Shape";
        case Kind::Timer: return "Timer";
        case Kind::FileListBox: return "FileListBox";
        case Kind::Slider: return "Slider";
        case Kind::ProgressBar: return "ProgressBar";
        case Kind::CommonDialog: return "CommonDialog";
        case Kind::Custom: return "Custom";
    }
    // Reached only for a value outside the listed kinds.
    return "?";
}

// Returns the upper-cased ASCII character after the first single '&'. "&&" is a literal ampersand
// and is skipped, so "Save && E&xit" gives 'X'. A non-ASCII character after '&' gives 0 without
// searching on, and so does a trailing '&'.
int accessKeyOf(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(caption[i + 1]);
        if (c < 0x80) return std::toupper(c);
        return 0;
    }
    return 0;
}

std::string stripAccessKeys(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // The '&' is dropped and the character after it kept, so "&&" becomes "&" and "&File"
        // becomes "File". A final '&' with nothing after it is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

Control::Control(Container& parent, std::string name, int index)
    : parent_(&parent), form_(&parent.form()), name_(std::move(name)), index_(index) {
    // Appended at the end of the parent's children, the same place zOrder(0) moves a control to.
    parent_->children_.push_back(this);
    form_->addControl(this);
}

Control::~Control() { detach(); }

void Control::detach() {
    if (detached_) return;
    detached_ = true;
    auto& kids = parent_->children_;
    kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
    form_->removeControl(this);
}

void Control::announce() {
    if (detached_) return;
    form_->syncTabOrder();
    // Before the form has a peer, only the tab order is synced.
    if (form_->peer()) form_->peer()->controlAdded(*this);
}

// Bounds are stored in twips and returned in the form's ScaleMode.
float Control::left() const { return form_->toScale(b_.left); }
float Control::top() const { return form_->toScale(b_.top); }
float Control::width() const { return form_->toScale(b_.width); }
float Control::height() const { return form_->toScale(b_.height); }

void Control::setLeft(float v) {
    b_.left = form_->fromScale(v);
    changed(Prop::Geometry);
}
void Control::setTop(float v) {
    b_.top = form_->fromScale(v);
    changed(Prop::Geometry);
}
void Control::setWidth(float v) {
    // A negative size raises before anything changes. Values are in the form's scale, so under
    // ScaleMode 3 they are pixels converted to twips.
    if (v < 0) runtime::raise(runtime::err::InvalidPropertyValue, name_);
    b_.width = form_->fromScale(v);
    changed(Prop::Geometry);
}
void Control::setHeight(float v) {
    if (v < 0) runtime::raise(runtime::err::InvalidPropertyValue, name_);
    b_.height = form_->fromScale(v);
    changed(Prop::Geometry);
}
void Control::move(float left, float top) {
    b_.left = form_->fromScale(left);
    b_.top = form_->fromScale(top);
    changed(Prop::Geometry);
}
void Control::move(float left, float top, float width, float height) {
    if (width < 0 || height < 0) runtime::raise(runtime::err::InvalidPropertyValue, name_);
    b_.left = form_->fromScale(left);
    b_.top = form_->fromScale(top);
    b_.width = form_->fromScale(width);
    b_.height = form_->fromScale(height);
    changed(Prop::Geometry);
}
// Takes twips directly, bypassing the scale, and clamps negative sizes to 0 instead of raising.
void Control::setRectTwips(float left, float top, float width, float height) {
    b_.left = left;
    b_.top = top;
    b_.width = std::max(0.0f, width);
    b_.height = std::max(0.0f, height);
    changed(Prop::Geometry);
}

PixelRect Control::clientRectPixels() const {
    float x = b_.left, y = b_.top;
    // Adds the offsets of each enclosing control container and stops at the first container that
    // is not a control (the form). For example, a control at left 100 inside a frame at left 200
    // gives x = 300 twips before rounding.
    for (Container* c = parent_; c && c->asControl(); c = &c->asControl()->container()) {
        Control* pc = c->asControl();
        x += pc->b_.left;
        y += pc->b_.top;
    }
    auto px = [](float tw) { return static_cast<int>(std::lround(tw / TwipsPerPixel)); };
    int l = px(x), t = px(y);
    // Width and height are rounded on their own and added to the rounded corner.
    return {l, t, l + px(b_.width), t + px(b_.height)};
}

void Control::setVisible(bool v) {
    // An unchanged value does nothing, so the focus logic runs only on a real change.
    if (b_.visible == v) return;
    b_.visible = v;
    changed(Prop::Visible);
    // The peer is told before the form moves the focus away or lets it come back.
    if (v)
        form_->controlMayFocusAgain(this);
    else
        form_->controlCannotFocus(this);
}

bool Control::effectivelyVisible() const {
    if (!b_.visible) return false;
    Control* pc = parent_->asControl();
    return pc ? pc->effectivelyVisible() : true;
}

void Control::setEnabled(bool v) {
    // enabledChanged still runs when the value is the same.
    if (b_.enabled == v) {
        enabledChanged();
        return;
    }
    b_.enabled = v;
    changed(Prop::Enabled);
    if (v)
        form_->controlMayFocusAgain(this);
    else
        form_->controlCannotFocus(this);
    enabledChanged();
}

// Enabled only when this control and every enclosing control container are enabled.
bool Control::effectivelyEnabled() const {
    if (!b_.enabled) return false;
    Control* pc = parent_->asControl();
    return pc ? pc->effectivelyEnabled() : true;
}

void Control::setToolTipText(std::string t) {
    b_.toolTip = std::move(t);
    changed(Prop::ToolTip);
}
void Control::setBackColor(Colour c) {
    b_.back = c;
    changed(Prop::BackColor);
}
void Control::setForeColor(Colour c) {
    b_.fore = c;
    changed(Prop::ForeColor);
}
void Control::setFont(const forms::Font& f) {
    b_.font = f;
    changed(Prop::Font);
}
void Control::setFontName(std::string name) {
    b_.font.name = std::move(name);
    changed(Prop::Font);
}
void Control::setFontSize(float size) {
    if (size <= 0) runtime::raise(runtime::err::InvalidPropertyValue, name_);
    b_.font.size = size;
    changed(Prop::Font);
}
void Control::setFontBold(bool b) {
    b_.font.bold = b;
    changed(Prop::Font);
}
void Control::setFontUnderline(bool u) {
    b_.font.underline = u;
    changed(Prop::Font);
}
void Control::setMousePointer(int p) {
    // Accepts 0 to 15 and 99; anything else raises InvalidPropertyValue.
    if (p < 0 || (p > 15 && p != 99)) runtime::raise(runtime::err::InvalidPropertyValue, name_);
    b_.mousePointer = p;
    changed(Prop::MousePointer);
}
void Control::setMouseIcon(Picture p) {
    b_.mouseIcon = std::move(p);
    changed(Prop::MousePointer);
}

bool Control::hasTabIndex() const {
    switch (kind()) {
        case Kind::Image:
        case Kind::Shape:
        case Kind::Timer:
        case Kind::CommonDialog:
        case Kind::Custom: return false;
        default: return true;
    }
}

// Every control that takes a place in the tab order has a window of its own,
// but for the label, which is drawn on its container's surface.
bool Control::windowed() const { return hasTabIndex() && kind() != Kind::Label; }

int Control::tabIndex() const {
    // The order is synced first. Returns -1 for controls that have no place in it.
    form_->syncTabOrder();
    const auto& order = form_->tabOrder();
    auto it = std::find(order.begin(), order.end(), this);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

void Control::setTabIndex(int i) {
    if (i < 0) runtime::raise(runtime::err::InvalidPropertyValue, name_);
    form_->syncTabOrder();
    auto& order = form_->tabOrder_;
    auto it = std::find(order.begin(), order.end(), this);
    if (it == order.end()) return;
    order.erase(it);
    // An index past the end puts the control last. With order [A, B, C], C.setTabIndex(0) gives
    // [C, A, B]. A control not in the order is ignored.
    std::size_t pos = std::min(static_cast<std::size_t>(i), order.size());
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(pos), this);
}

bool Control::canFocus() const {
    // Needs the control attached, focusable, visible and enabled through all its containers, and
    // the form loaded and visible.
    return !detached_ && focusable() && effectivelyVisible() && effectivelyEnabled() && form_->isLoaded() &&
           form_->visible();
}

void Control::setFocus() {
    // Unlike takeFocus, this checks canFocus and raises InvalidProcedureCall when it fails.
    if (!canFocus()) runtime::raise(runtime::err::InvalidProcedureCall, name_);
    form_->setActive(this);
}

bool Control::hasFocus() const { return form_->activeControl() == this; }

void Control::zOrder(int position) {
    auto& kids = parent_->children_;
    kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
    // Position 0 moves the control to the end of the list, the front, and any other value moves it
    // to the start.
    if (position == 0)
        kids.push_back(this);
    else
        kids.insert(kids.begin(), this);
    changed(Prop::ZOrder);
}

void Control::placeAfter(const Control& other) {
    auto& kids = parent_->children_;
    auto self = std::find(kids.begin(), kids.end(), this);
    if (self == kids.end()) return;
    kids.erase(self);
    auto it = std::find(kids.begin(), kids.end(), &other);
    // When other is not a sibling, the control goes to the end.
    if (it == kids.end())
        kids.push_back(this);
    else
        kids.insert(it + 1, this);
    changed(Prop::ZOrder);
}

void Control::click() {
    // Disabled or hidden controls ignore the click. The focus moves only when the control can take
    // it, and then before the Click handler runs.
    if (!effectivelyEnabled() || !effectivelyVisible()) return;
    if (canFocus()) form_->setActive(this);
    clickAction();
}

void Control::clickAction() { raise(Click); }

void Control::doubleClick() {
    // Unlike click, there is no visibility check here.
    if (!effectivelyEnabled()) return;
    raise(DblClick);
}

void Control::mouseDown(int button, int shift, float x, float y) {
    if (!effectivelyEnabled()) return;
    // Only the left button moves the focus, and it does so before MouseDown is raised.
    if ((button & vbLeftButton) && canFocus()) form_->setActive(this);
    raise(MouseDown, button, shift, x, y);
}
void Control::mouseUp(int button, int shift, float x, float y) {
    if (!effectivelyEnabled()) return;
    raise(MouseUp, button, shift, x, y);
}
void Control::mouseMove(int button, int shift, float x, float y) {
    if (!effectivelyEnabled()) return;
    raise(MouseMove, button, shift, x, y);
}

int Control::dropFiles(const std::vector<std::string>& files, float x, float y) {
    // With OLEDropMode 0 or a disabled control, no event is raised and no effect is returned.
    if (b_.oleDropMode == 0 || !effectivelyEnabled()) return vbDropEffectNone;
    DataObject data(files);
    // Handlers start from copy|move and may narrow it; the value they leave is returned.
    int effect = vbDropEffectCopy | vbDropEffectMove;
    raise(OLEDragDrop, data, effect, vbLeftButton, 0, x, y);
    return effect;
}

int Control::dragOver(const std::vector<std::string>& files, int state, float x, float y) {
    if (b_.oleDropMode == 0 || !effectivelyEnabled()) return vbDropEffectNone;
    DataObject data(files);
    int effect = vbDropEffectCopy | vbDropEffectMove;
    raise(OLEDragOver, data, effect, vbLeftButton, 0, x, y, state);
    return effect;
}

void Control::copyPropertiesFrom(const Control& other) {
    // Everything in the property block is copied except Visible, and the peer is told with a
    // single Geometry change.
    bool visible = b_.visible;
    b_ = other.b_;
    b_.visible = visible;
    changed(Prop::Geometry);
}

void Control::changed(Prop p) {
    // A detached control no longer reports to its form's peer.
    if (detached_) return;
    if (FormPeer* peer = form_->peer()) peer->controlChanged(*this, p);
}

// Sets the focus without the canFocus checks that setFocus makes.
void Control::takeFocus() { form_->setActive(this); }

// Events stay off once the control is detached, and until its form has begun loading.
bool Control::eventsLive() const { return !detached_ && form_->eventsLive(); }

void Control::dispatchHere(const std::function<void()>& fn) { form_->dispatch(fn); }

}  // namespace forms
