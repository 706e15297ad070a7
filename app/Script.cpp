// SPDX-License-Identifier: MIT
#include "app/Script.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "app/Options.h"
#include "app/Parse.h"

namespace app {

namespace {

// Reads a script line by line into start values for the run and a list of actions with their
// frames. parseScript cuts comments, splits each line into words and checks the frame number; the
// rest goes to startLine for seed, screen and scene, or to parseAction, which picks a reader by
// verb. They share one LineReader per line and draw its words in order, finishing with end() or
// rest() so that no leftover word goes unnoticed. A complaint about a line goes through fail(),
// which throws ScriptError with the script's name and line number, so the first bad line ends the
// reading.
class LineReader {
public:
    // The name is held by reference, so the string passed in must outlive the reader; the words
    // are taken over.
    LineReader(const std::string& scriptName, int line, std::vector<std::string> words)
        : scriptName_(scriptName), line_(line), words_(std::move(words)) {}

    // Because it never returns, choose() and parseAction() can end in a call to it without a
    // return value.
    [[noreturn]] void fail(const std::string& what) const {
        // Escaped here, whole: a NUL byte would cut the message short once it is a C string.
        throw ScriptError(escapeControls(scriptName_ + ":" + std::to_string(line_) + ": " + what));
    }
    bool done() const { return next_ >= words_.size(); }
    // The reference points into words_, which does not change after construction, so it stays
    // valid while later words are read. Several readers rely on that to quote an earlier word in a
    // message.
    const std::string& word(const char* what) {
        if (done()) fail("missing " + std::string(what));
        return words_[next_++];
    }
    // Steps forward only on a match, so an optional word can be tried and the next reader still
    // sees it when it was something else.
    bool take(std::string_view expected) {
        if (done() || words_[next_] != expected) return false;
        ++next_;
        return true;
    }
    // A place on screen or in the world: far beyond any screen or play field is a typo.
    float coordinate(const char* what) {
        constexpr float kFarthest = 1e6f;
        const std::string& w = word(what);
        const auto v = parseFloat(w);
        if (!v) fail("bad number '" + w + "' for " + what);
        // The limit itself is allowed: "1000000" passes and "-1000001" does not. parseFloat has
        // already refused nan and infinity.
        if (std::abs(*v) > kFarthest) fail("'" + w + "' for " + what + " is beyond +-1000000");
        return *v;
    }
    void end() const {
        if (!done()) fail("unexpected '" + words_[next_] + "'");
    }
    // Takes what is left, perhaps nothing, and marks the line as read to its end.
    std::vector<std::string> rest() {
        std::vector<std::string> out(words_.begin() + static_cast<std::ptrdiff_t>(next_), words_.end());
        next_ = words_.size();
        return out;
    }

private:
    const std::string& scriptName_;
    int line_;
    std::vector<std::string> words_;
    std::size_t next_ = 0;
};

// Looks a word up in a fixed table by exact, case-sensitive match. The table also supplies the
// error text: for the mouse kinds it lists "down|up|move", so a new entry shows up in the message
// by itself.
template <class T, std::size_t N>
T choose(LineReader& r, const char* what, const std::pair<const char*, T> (&choices)[N]) {
    const std::string& w = r.word(what);
    for (const auto& [name, value] : choices)
        if (w == name) return value;
    std::string allowed;
    for (const auto& [name, value] : choices) allowed += (allowed.empty() ? "" : "|") + std::string(name);
    r.fail("unknown " + std::string(what) + " '" + w + "' (" + allowed + ")");
}

InputAction position(LineReader& r, eng::InputEvent event) {
    // The optional "world" has to be tried before the numbers, or it would be read as x and
    // refused as a bad number.
    InputAction a{event, r.take("world")};
    a.event.position.x = r.coordinate("x");
    a.event.position.y = r.coordinate("y");
    r.end();
    return a;
}

Action mouseAction(LineReader& r) {
    using K = eng::InputEvent::Kind;
    static constexpr std::pair<const char*, K> kinds[] = {
        {"down", K::MouseDown}, {"up", K::MouseUp}, {"move", K::MouseMove}};
    eng::InputEvent e;
    e.kind = choose(r, "mouse action", kinds);
    return position(r, e);
}

// The finger comes from the verb, 0 for "touch" and 1 for "touch2", the same ids Recorder writes
// under those verbs.
Action touchAction(LineReader& r, int finger) {
    using P = eng::TouchPhase;
    static constexpr std::pair<const char*, P> phases[] = {{"began", P::Began},
                                                           {"moved", P::Moved},
                                                           {"stationary", P::Stationary},
                                                           {"ended", P::Ended},
                                                           {"cancelled", P::Cancelled}};
    eng::InputEvent e;
    e.kind = eng::InputEvent::Kind::Touch;
    e.fingerId = finger;
    e.phase = choose(r, "touch phase", phases);
    return position(r, e);
}

Action padAction(LineReader& r) {
    using W = PadScriptAction::What;
    static constexpr std::pair<const char*, W> whats[] = {
        {"button", W::Button}, {"axis", W::Axis}, {"added", W::Added}, {"removed", W::Removed}};
    PadScriptAction a;
    // The first word decides what may follow: "button" and "axis" read two more words, while
    // "added" and "removed" go straight to end() and allow none.
    a.what = choose(r, "pad event", whats);
    if (a.what == W::Button) {
        static constexpr std::pair<const char*, bool> edges[] = {{"down", true}, {"up", false}};
        static constexpr std::pair<const char*, PadButton> buttons[] = {{"a", PadButton::A},
                                                                        {"b", PadButton::B},
                                                                        {"start", PadButton::Start},
                                                                        {"dpup", PadButton::DpUp},
                                                                        {"dpdown", PadButton::DpDown},
                                                                        {"dpleft", PadButton::DpLeft},
                                                                        {"dpright", PadButton::DpRight}};
        // The edge comes before the button's name, as in "pad button down a", the order in which
        // Recorder writes it.
        a.down = choose(r, "pad button action", edges);
        a.button = choose(r, "pad button", buttons);
    } else if (a.what == W::Axis) {
        static constexpr std::pair<const char*, PadAxis> axes[] = {
            {"leftx", PadAxis::LeftX}, {"lefty", PadAxis::LeftY}, {"triggerright", PadAxis::TriggerRight}};
        a.axis = choose(r, "pad axis", axes);
        const std::string& w = r.word("value");
        const auto v = parseFloat(w);
        // A trigger has no negative side: "lefty -0.5" is accepted and "triggerright -0.5" is
        // refused.
        const float low = a.axis == PadAxis::TriggerRight ? 0.0f : -1.0f;
        if (!v || *v < low || *v > 1) r.fail("bad value '" + w + "' for the axis (" + (low < 0 ? "-1" : "0") + "..1)");
        a.value = *v;
    }
    r.end();
    return a;
}

Action keyAction(LineReader& r) {
    using K = eng::InputEvent::Kind;
    static constexpr std::pair<const char*, bool> edges[] = {{"down", true}, {"up", false}};
    eng::InputEvent e;
    const bool pressed = choose(r, "key action", edges);
    const std::string& name = r.word("key");
    // The back key (Escape), or one of the game's own keys by its name.
    std::optional<eng::Key> key;
    std::string allowed = "back";
    // Runs through all the keys even after a match, since allowed has to be complete for the error
    // message. It needs the enum's values to run from 0 to kKeyCount - 1 without gaps.
    for (int k = 0; k < eng::kKeyCount; ++k) {
        const auto candidate = static_cast<eng::Key>(k);
        allowed += std::string("|") + eng::keyName(candidate);
        if (name == eng::keyName(candidate)) key = candidate;
    }
    if (!key && name != "back") r.fail("unknown key '" + name + "' (" + allowed + ")");
    // "back" is no eng::Key but an event kind of its own, so it leaves key empty and takes the
    // other branch.
    if (key) {
        e.kind = pressed ? K::KeyDown : K::KeyUp;
        e.key = *key;
    } else {
        e.kind = pressed ? K::BackDown : K::BackUp;
    }
    r.end();
    return InputAction{e, false};
}

// push token TEXT | push message SENDER [KEY=VALUE]... (SENDER "-": none)
Action pushAction(LineReader& r) {
    static constexpr std::pair<const char*, bool> kinds[] = {{"token", true}, {"message", false}};
    if (choose(r, "push event", kinds)) {
        PushTokenAction a{r.word("token")};
        r.end();
        return a;
    }
    PushMessageAction a;
    a.from = r.word("sender");
    // Words are split at blanks and so can't be empty; "-" is how a script writes an empty sender.
    if (a.from == "-") a.from.clear();
    for (const std::string& pair : r.rest()) {
        // Splits at the first '=', so a value may contain more of them or be empty, but a key may
        // not be empty. Entries are appended in the order written, and a repeated key is kept
        // twice.
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) r.fail("bad data entry '" + pair + "' (KEY=VALUE)");
        a.data.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
    return a;
}

Action parseAction(LineReader& r) {
    const std::string& verb = r.word("verb");
    if (verb == "mouse") return mouseAction(r);
    if (verb == "touch") return touchAction(r, 0);
    if (verb == "touch2") return touchAction(r, 1);
    if (verb == "key") return keyAction(r);
    if (verb == "click") {
        ClickAction a{r.word("object name")};
        r.end();
        return a;
    }
    if (verb == "app") {
        using E = eng::AppEvent;
        static constexpr std::pair<const char*, E> events[] = {
            {"pause", E::Pause}, {"resume", E::Resume}, {"focus", E::Focus}, {"blur", E::Blur}};
        AppAction a{choose(r, "app event", events)};
        r.end();
        return a;
    }
    if (verb == "net") {
        static constexpr std::pair<const char*, bool> states[] = {{"online", true}, {"offline", false}};
        NetAction a{choose(r, "net state", states)};
        r.end();
        return a;
    }
    if (verb == "settings") {
        static constexpr std::pair<const char*, bool> ops[] = {{"set", true}};
        // Called only for its check: the word must be "set", the table's one entry, and the result
        // is not needed.
        choose(r, "settings action", ops);
        SettingAction a{r.word("key"), 0};
        const std::string& text = r.word("value");
        const auto v = parseInteger<int>(text);
        if (!v) r.fail("bad integer '" + text + "' for value");
        a.value = *v;
        r.end();
        return a;
    }
    // Without names the list is simply empty, which is valid.
    if (verb == "dump") return DumpAction{r.rest()};
    // The action carries nothing; its frame alone matters, because lastFrame() counts it.
    if (verb == "end") {
        r.end();
        return EndAction{};
    }
    if (verb == "dt") {
        const std::string& w = r.word("seconds");
        const auto v = parseFloat(w);
        // The engine's own limits on a frame's step.
        if (!v || *v < 0 || *v > 1) r.fail("bad step '" + w + "' (seconds, 0..1)");
        r.end();
        return StepAction{*v};
    }
    if (verb == "push") return pushAction(r);
    if (verb == "pad") return padAction(r);
    r.fail("unknown verb '" + verb + "'");
}

// "1 seed N", "1 screen W H" and "1 scene S": how a recording started; only in frame 1, each once.
void startLine(Script& script, LineReader& r, std::uint64_t frame, const std::string& verb) {
    // Start values are kept in Script itself and not among the events, so they are accepted only
    // in frame 1, and a repeat is an error and does not overwrite the first.
    if (frame != 1) r.fail("'" + verb + "' belongs in frame 1, where the run starts");
    if (verb == "scene") {
        if (script.scene) r.fail("a second start scene");
        script.scene = r.word("scene");
    } else if (verb == "seed") {
        const std::string& w = r.word("seed");
        const auto seed = parseInteger<std::uint64_t>(w);
        if (!seed) r.fail("bad seed '" + w + "'");
        if (script.seed) r.fail("a second seed");
        script.seed = *seed;
    } else {
        const std::string& w = r.word("width");
        const std::string& h = r.word("height");
        const auto width = parseInteger<int>(w), height = parseInteger<int>(h);
        // The same bounds as --size, so each size that option accepts can be replayed from a
        // recording.
        if (!width || !height || *width < 1 || *height < 1 || *width > 16384 || *height > 16384)
            r.fail("bad screen size '" + w + " " + h + "'");
        if (script.screen) r.fail("a second screen size");
        script.screen = std::pair{*width, *height};
    }
    r.end();
}

} // namespace

std::uint64_t Script::lastFrame() const {
    std::uint64_t last = 0;
    for (const auto& e : events)
        last = std::max(last, e.frame + (std::holds_alternative<ClickAction>(e.action) ? 1 : 0));
    return last;
}

Script parseScript(std::istream& in, const std::string& name) {
    Script script;
    script.name = name;
    std::string text;
    // Counts blank and comment lines too, so the number in a message matches the line in the file.
    int lineNumber = 0;
    std::uint64_t previousFrame = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        // A '#' cuts the line wherever it stands, even inside a word, so no name or value in a
        // script can contain one.
        if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream split(text);
        std::vector<std::string> words;
        // Splitting on white space also drops the carriage return of a file with Windows line
        // ends.
        for (std::string w; split >> w;) words.push_back(w);
        if (words.empty()) continue;

        // Bound to script.name and not to a temporary, since the reader keeps only a reference to
        // it.
        LineReader r(script.name, lineNumber, std::move(words));
        const std::string& frameText = r.word("frame");
        const auto frame = parseInteger<std::uint64_t>(frameText);
        if (!frame || *frame == 0) r.fail("bad frame '" + frameText + "' (frames count from 1)");
        if (*frame > kMaxFrames)
            r.fail("frame " + frameText + " is beyond the longest run, " + std::to_string(kMaxFrames) + " frames");
        // Equal frames are fine, as several actions may share one; only a step back is refused.
        // Start lines count here as well.
        if (*frame < previousFrame)
            r.fail("frame " + frameText + " comes before frame " + std::to_string(previousFrame) +
                   " of an earlier line");
        previousFrame = *frame;
        // These three are tried before parseAction, which does not know them and would call them
        // unknown verbs.
        if (r.take("seed")) {
            startLine(script, r, *frame, "seed");
            continue;
        }
        if (r.take("screen")) {
            startLine(script, r, *frame, "screen");
            continue;
        }
        if (r.take("scene")) {
            startLine(script, r, *frame, "scene");
            continue;
        }
        script.events.push_back({*frame, lineNumber, parseAction(r)});
    }
    return script;
}

Script loadScript(const std::string& path) {
    // With an error code is_directory does not throw; for a missing path it returns false, and the
    // failed open below reports it.
    std::error_code ec;
    // A folder opens as a stream on Linux and reads as nothing: it would pass for an empty script.
    if (std::filesystem::is_directory(path, ec)) throw ScriptError(path + ": is a folder, not a script");
    std::ifstream in(path);
    if (!in) throw ScriptError(path + ": cannot read the script");
    Script script = parseScript(in, path);
    // getline stops in the same way at the end of the file and at a read error; bad() tells them
    // apart, so a script cut short by an error is not run as if it were whole.
    if (in.bad()) throw ScriptError(path + ": the script could not be read to its end");
    return script;
}

} // namespace app
