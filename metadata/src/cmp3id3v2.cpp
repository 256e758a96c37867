// cMP3ID3v2: the frame store and the named properties.

#include "metadata/cmp3id3v2.hpp"

#include <algorithm>

#include "cmp3id3v2_store.hpp"
#include "metadata/genre_names.hpp"
#include "runtime/app.hpp"
#include "runtime/strings.hpp"

namespace metadata {

namespace {

// Identifiers are compared without regard to case. Frame identifiers are
// ASCII, so the common case needs no Unicode case mapping.
std::string keyOf(std::string_view id) {
    // An identifier with any byte of 0x80 or above goes whole through runtime::UCase; an all-ASCII
    // one has only a to z raised, so "tit2" and "TIT2" both give the key "TIT2".
    bool ascii = std::all_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return runtime::UCase(id);
    std::string key(id);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

}  // namespace

std::string Id3v2ErrorSource() { return runtime::App::Title() + ".cMP3ID3v2"; }

// Keeps the number and description of an error raised elsewhere but gives it this class's source,
// so a caller sees one source for every failure of the tag object.
runtime::Error Id3v2Error(const runtime::Error& e) {
    return runtime::Error(e.number(), e.description(), Id3v2ErrorSource());
}

void RaiseId3v2(int number, std::string description) {
    throw runtime::Error(number, std::move(description), Id3v2ErrorSource());
}

// Looks the key up in the index, which maps it to a position in entries, and returns nullptr for
// an unknown identifier. The pointer is into entries, so any later add, erase or moveLast may
// leave it dangling.
cMP3ID3v2::Store::Entry* cMP3ID3v2::Store::find(std::string_view id) {
    auto it = index.find(keyOf(id));
    return it == index.end() ? nullptr : &entries[it->second];
}

const cMP3ID3v2::Store::Entry* cMP3ID3v2::Store::find(std::string_view id) const {
    auto it = index.find(keyOf(id));
    return it == index.end() ? nullptr : &entries[it->second];
}

// try_emplace records a position only for a new key, so only the first addition creates an entry
// and fixes its spelling: add("comm", a) then add("COMM", b) gives one entry "comm" holding a and
// b.
void cMP3ID3v2::Store::add(std::string_view id, Value value) {
    auto [it, added] = index.try_emplace(keyOf(id), entries.size());
    if (added) entries.push_back(Entry{std::string(id), {}});
    entries[it->second].values.push_back(std::move(value));
}

// Erasing shifts every later entry down by one, so the whole index is rebuilt rather than patched.
void cMP3ID3v2::Store::erase(std::size_t position) {
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
    index.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(keyOf(entries[i].id), i);
}

// rotate moves the entry at position to the end and keeps the others in order: A B C with position
// 0 become B C A. Every position may change, so the index is rebuilt.
void cMP3ID3v2::Store::moveLast(std::size_t position) {
    std::rotate(entries.begin() + static_cast<std::ptrdiff_t>(position),
                entries.begin() + static_cast<std::ptrdiff_t>(position) + 1, entries.end());
    index.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(keyOf(entries[i].id), i);
}

// Returns the index of the first value whose description is empty, and fills parts from it when
// asked. Values read from the file are decoded from their raw data; WXXX is parsed as a user link,
// every other frame as language, description and text.
std::optional<std::size_t> cMP3ID3v2::Store::ownValue(const Entry& entry, id3v2::LangText* parts) {
    const bool link = keyOf(entry.id) == "WXXX";
    for (std::size_t i = 0; i < entry.values.size(); ++i) {
        const Value& v = entry.values[i];
        id3v2::LangText lt;
        if (v.raw) {
            std::optional<std::string> data = id3v2::readableData(*v.raw);
            if (!data || data->empty()) continue;  // compressed or encrypted: not known to be the one
            lt = link ? id3v2::userUrlOfData(*data) : id3v2::langTextOfData(*data);
        } else {
            lt = link ? id3v2::userUrlOfValue(v.text) : id3v2::langTextOfValue(v.text);
        }
        if (!lt.desc.empty()) continue;
        if (parts) *parts = std::move(lt);
        return i;
    }
    return std::nullopt;
}

cMP3ID3v2::cMP3ID3v2() = default;
cMP3ID3v2::~cMP3ID3v2() = default;
cMP3ID3v2::cMP3ID3v2(cMP3ID3v2&&) noexcept = default;
cMP3ID3v2& cMP3ID3v2::operator=(cMP3ID3v2&&) noexcept = default;

// Raises 91 until the first load has made a store. The const members cannot call this, so they
// test store_ themselves.
cMP3ID3v2::Store& cMP3ID3v2::store() {
    if (!store_) RaiseId3v2(runtime::err::ObjectVariableNotSet);
    return *store_;
}

std::int32_t cMP3ID3v2::FrameCount() const {
    if (!store_) RaiseId3v2(runtime::err::ObjectVariableNotSet);
    return static_cast<std::int32_t>(store_->entries.size());
}

// 1-based: index 1 names entries[0]; 0 or a number past FrameCount raises 9.
std::string cMP3ID3v2::Frame(std::int32_t index) const {
    if (!store_) RaiseId3v2(runtime::err::ObjectVariableNotSet);
    if (index < 1 || static_cast<std::size_t>(index) > store_->entries.size())
        RaiseId3v2(runtime::err::SubscriptOutOfRange);
    return store_->entries[static_cast<std::size_t>(index) - 1].id;
}

// An unknown identifier raises 5; a known one loses its entry with all its values.
void cMP3ID3v2::RemoveFrame(std::string_view frameId) {
    Store& s = store();
    auto it = s.index.find(keyOf(frameId));
    if (it == s.index.end()) RaiseId3v2(runtime::err::InvalidProcedureCall);
    s.erase(it->second);
}

// Never raises: gives 0 both before the first load and for an identifier the store lacks.
std::int32_t cMP3ID3v2::TagsInFrame(std::string_view frameId) const {
    if (!store_) return 0;
    const Store::Entry* e = store_->find(frameId);
    return e ? static_cast<std::int32_t>(e->values.size()) : 0;
}

// The value carries no raw bytes, so it is written from its text. It goes after the frame's
// existing values; a new identifier becomes the last frame.
void cMP3ID3v2::AddTag(std::string_view frameId, std::string_view value) {
    store().add(frameId, Store::Value{std::string(value), std::nullopt});
}

// When the removed value was the frame's last, the whole entry goes too, and FrameCount drops by
// one.
void cMP3ID3v2::RemoveTag(std::string_view frameId, std::int32_t valueNumber) {
    Store& s = store();
    auto it = s.index.find(keyOf(frameId));
    if (it == s.index.end()) RaiseId3v2(runtime::err::InvalidProcedureCall);
    auto& values = s.entries[it->second].values;
    if (valueNumber < 1 || static_cast<std::size_t>(valueNumber) > values.size())
        RaiseId3v2(runtime::err::InvalidProcedureCall);
    values.erase(values.begin() + (valueNumber - 1));
    if (values.empty()) s.erase(it->second);
}

// Every setter: the field first, then the frame replaced and moved last.
void cMP3ID3v2::replaceFrame(const char* frameId, const std::string& value) {
    // Erasing first drops every old value of the frame, then add appends a fresh entry, spelled as
    // frameId, at the end of the order; that is how the frame moves last.
    Store& s = store();
    auto it = s.index.find(keyOf(frameId));
    if (it != s.index.end()) s.erase(it->second);
    s.add(frameId, Store::Value{value, std::nullopt});
}

void cMP3ID3v2::setArtistURL(std::string_view text) {
    artistUrl_ = text;
    replaceFrame("WOAR", artistUrl_);
}

void cMP3ID3v2::setBuyURL(std::string_view text) {
    buyUrl_ = text;
    replaceFrame("WCOM", buyUrl_);
}

void cMP3ID3v2::setAudioURL(std::string_view text) {
    audioUrl_ = text;
    replaceFrame("WOAF", audioUrl_);
}

void cMP3ID3v2::setCopyright(std::string_view text) {
    copyright_ = text;
    replaceFrame("TCOP", copyright_);
}

void cMP3ID3v2::setComposer(std::string_view text) {
    composer_ = text;
    replaceFrame("TCOM", composer_);
}

void cMP3ID3v2::setOriginalArtist(std::string_view text) {
    originalArtist_ = text;
    replaceFrame("TOPE", originalArtist_);
}

void cMP3ID3v2::setLinkTo(std::string_view text) {
    linkTo_ = text;
    replaceOwnFrame("WXXX", linkTo_);
}

void cMP3ID3v2::setPlayCounter(std::string_view text) {
    playCounter_ = text;
    replaceFrame("PCNT", playCounter_);
}

void cMP3ID3v2::setEncodedBy(std::string_view text) {
    encodedBy_ = text;
    replaceFrame("TENC", encodedBy_);
}

void cMP3ID3v2::setTitle(std::string_view text) {
    title_ = text;
    replaceFrame("TIT2", title_);
}

void cMP3ID3v2::setArtist(std::string_view text) {
    artist_ = text;
    replaceFrame("TPE1", artist_);
}

void cMP3ID3v2::setAlbum(std::string_view text) {
    album_ = text;
    replaceFrame("TALB", album_);
}

void cMP3ID3v2::setYear(std::string_view text) {
    year_ = text;
    replaceFrame("TYER", year_);
}

// Comment, Lyrics and LinkTo stand for one frame each, the first without a
// description: the setter gives it the new text and keeps its language and its
// place among the frames of its kind; every other frame of the kind (another
// program's, such as iTunes' iTunNORM comment or a podcast's "Podcast feed"
// link, or another language) stays as it is. Where there was none, one is
// added, a comment or lyrics in English ("eng": a language every reader shows
// as one); an empty text removes the one there was and adds none.
void cMP3ID3v2::replaceOwnFrame(const char* frameId, const std::string& text) {
    static constexpr std::string_view newLanguage = "eng";
    const bool link = keyOf(frameId) == "WXXX";  // a link has no language: an empty description, then the URL
    // Builds language, NUL, text: "eng" + '\0' + "hello" for a new comment. A link gets an empty
    // part before the NUL, which reads as an empty description followed by the URL.
    auto valueWith = [&](const std::optional<std::string>& lang) {
        return (link ? std::string() : lang.value_or(std::string(newLanguage))) + '\0' + text;
    };
    Store& s = store();
    Store::Entry* entry = s.find(frameId);
    if (!entry) {
        if (!text.empty()) s.add(frameId, Store::Value{valueWith(std::nullopt), std::nullopt});
        return;
    }
    // The position is taken as an offset into entries before anything changes, because erase and
    // moveLast work by position and the entry pointer cannot survive them.
    const auto position = static_cast<std::size_t>(entry - s.entries.data());
    auto& values = entry->values;
    id3v2::LangText parts;
    const std::optional<std::size_t> own = Store::ownValue(*entry, &parts);
    // at equals values.size() when no value lacks a description; further down that means append
    // rather than replace.
    const std::size_t at = own.value_or(values.size());
    if (text.empty()) {
        // No such frame and no text: nothing to remove, and the order stays as it was.
        if (at == values.size()) return;
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
        if (values.empty()) s.erase(position);
        return;
    }
    // Keeps the old frame's language; when languageAsText yields nothing, or there was no frame of
    // its own, value_or in valueWith supplies "eng".
    Store::Value value{valueWith(own ? id3v2::languageAsText(parts.lang) : std::nullopt), std::nullopt};
    if (at == values.size())
        values.push_back(std::move(value));
    else
        values[at] = std::move(value);
    // The changed frame becomes the last in write order, with its other values still in place;
    // entry and values are not touched after this.
    s.moveLast(position);
}

void cMP3ID3v2::setComment(std::string_view text) {
    comment_ = text;
    replaceOwnFrame("COMM", comment_);
}

void cMP3ID3v2::setLyrics(std::string_view text) {
    lyrics_ = text;
    replaceOwnFrame("USLT", lyrics_);
}

// TCON is "(code)" followed by the other genre name: code 17 with "Live" gives "(17)Live". Both
// setters rebuild it from both fields, so neither loses the other's part.
void cMP3ID3v2::setGenre(std::uint8_t code) {
    genre_ = code;
    replaceFrame("TCON", "(" + std::to_string(code) + ")" + otherGenreName_);
}

void cMP3ID3v2::setOtherGenreName(std::string_view text) {
    otherGenreName_ = text;
    replaceFrame("TCON", "(" + std::to_string(genre_) + ")" + otherGenreName_);
}

void cMP3ID3v2::setTrack(std::string_view text) {
    track_ = text;
    replaceFrame("TRCK", track_);
}

std::string cMP3ID3v2::GenreName(std::uint8_t code) const { return Id3v1GenreName(code); }

// The path is stored before LoadTag, which reads from it.
void cMP3ID3v2::setMP3File(std::string_view path) {
    path_ = path;
    LoadTag();
}

}  // namespace metadata
