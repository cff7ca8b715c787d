/*
 * Turns the program's arguments into CliOptions in one pass from left to right, then checks which
 * flags may stand together. Each argument is split into a flag and an optional inline value, and
 * two small helpers either fetch the flag's value or refuse one. Parsing stops at the first
 * problem with a one-line error. File names, scene names and setting keys are not looked up here;
 * that is left to the code that uses them.
 */
#include "app/cli.hpp"

#include <charconv>

namespace app {

bool parseCli(const std::vector<std::string>& args, CliOptions& out, std::string& error) {
    // Starts from the defaults whatever the caller passed in. After a failure, out holds the flags
    // read up to that point, so use it only when the result is true.
    out = CliOptions{};
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool inlineValue = false;
        // Only the first = splits, so --config=a=b gives the flag --config and the value a=b.
        // Arguments without two leading dashes, -h among them, stay whole.
        if (flag.rfind("--", 0) == 0) {
            if (auto eq = flag.find('='); eq != std::string::npos) {
                value = flag.substr(eq + 1);
                flag = flag.substr(0, eq);
                inlineValue = true;
            }
        }
        // The value is the inline one or else the next argument, whatever it looks like: --script
        // --fps names a file called --fps. Advancing i keeps the loop from reading that argument
        // as a flag. An inline value may be empty, as in --script=, so the branches below test for
        // that themselves.
        auto takeValue = [&](const char* what) {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                error = flag + " needs " + what;
                return false;
            }
            value = args[++i];
            return true;
        };
        // Tests inlineValue rather than the text, so --fps= is refused too.
        auto noValue = [&] {
            if (!inlineValue) return true;
            error = flag + " takes no value";
            return false;
        };
        if (flag == "--help" || flag == "-h") {
            if (!noValue()) return false;
            out.help = true;
        } else if (flag == "--headless") {
            if (!noValue()) return false;
            out.headless = true;
        } else if (flag == "--window") {
            if (!noValue()) return false;
            out.window = true;
        } else if (flag == "--screenshot") {
            if (!takeValue("a PNG file")) return false;
            if (value.empty()) { error = "--screenshot needs a PNG file"; return false; }
            out.screenshot = value;
        } else if (flag == "--fps") {
            if (!noValue()) return false;
            out.fps = true;
        } else if (flag == "--hold") {
            if (!takeValue("key names")) return false;
            if (value.empty()) { error = "--hold needs key names, e.g. w,d"; return false; }
            // Empty names are skipped: w,,d gives w and d. The last name has no comma after it, so
            // the end of the string stands in for one, and at then moves past the end and stops
            // the loop. A second --hold adds to the list.
            for (std::size_t at = 0; at <= value.size();) {
                std::size_t comma = value.find(',', at);
                if (comma == std::string::npos) comma = value.size();
                if (comma > at) out.hold.push_back(value.substr(at, comma - at));
                at = comma + 1;
            }
        } else if (flag == "--size") {
            if (!takeValue("WIDTHxHEIGHT")) return false;
            int w = 0, h = 0;
            auto x = value.find('x');
            auto r1 = std::from_chars(value.data(), value.data() + (x == std::string::npos ? 0 : x), w);
            auto r2 = x == std::string::npos ? r1 : std::from_chars(value.data() + x + 1, value.data() + value.size(), h);
            // Both numbers must fill their side of the x exactly: 1280x720 passes, while 1280x720p
            // leaves a p unread and is refused. The test for a missing x comes first because x is
            // no usable offset then. A number too large for int shows up in ec.
            if (x == std::string::npos || r1.ec != std::errc() || r1.ptr != value.data() + x || r2.ec != std::errc() ||
                r2.ptr != value.data() + value.size() || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT in pixels (64 to 8192), found '" + value + "'";
                return false;
            }
            out.width = w;
            out.height = h;
        } else if (flag == "--verbose") {
            if (!noValue()) return false;
            out.verbose = true;
        } else if (flag == "--script") {
            if (!takeValue("a script file")) return false;
            if (value.empty()) { error = "--script needs a script file"; return false; }
            out.script = value;
        } else if (flag == "--scene") {
            if (!takeValue("a scene name or #INDEX")) return false;
            if (value.empty()) { error = "--scene needs a scene name or #INDEX"; return false; }
            out.scene = value;
        } else if (flag == "--frames") {
            if (!takeValue("a number of frames")) return false;
            long long n = -1;
            auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            // The whole value must be one number, so 10s fails, and -5 parses but is below 0. A
            // count of 0 is accepted.
            if (r.ec != std::errc() || r.ptr != value.data() + value.size() || n < 0) {
                error = "--frames needs a number of frames from 0, found '" + value + "'";
                return false;
            }
            out.frames = n;
        } else if (flag == "--config") {
            if (!takeValue("KEY=VALUE")) return false;
            // Only the key must be non-empty; a= passes with an empty value.
            if (value.find('=') == std::string::npos || value[0] == '=') {
                error = "--config needs KEY=VALUE, found '" + value + "'";
                return false;
            }
            out.configs.push_back(value);
        } else if (flag == "--assets") {
            if (!takeValue("a folder")) return false;
            if (value.empty()) { error = "--assets needs a folder"; return false; }
            out.assets = value;
        } else {
            error = "unknown option '" + args[i] + "' (see --help)";
            return false;
        }
    }
    // Checked after the loop so that the order of the flags does not matter. frames is tested for
    // presence, not value, so --frames 0 conflicts with --script as well.
    if (!out.script.empty() && (!out.scene.empty() || out.frames)) {
        error = "--script runs the script alone; --scene and --frames do not go with it";
        return false;
    }
    if (out.window && out.headless) {
        error = "--window and --headless do not go together";
        return false;
    }
    if (!out.screenshot.empty() && out.headless) {
        error = "--screenshot needs a window; it does not go with --headless";
        return false;
    }
    return true;
}

// Nothing ties this text to parseCli: a new flag or a changed default has to be written in both
// places.
std::string helpText() {
    return R"(Usage: stuntline [options]

Runs the game. Without a display (or with --headless) it runs headless: no window, no audio
device, every script and timer as in play.

Options:
  --help               print this list and exit
  --script FILE        run a scenario script headless (in-memory settings store, simulated ad
                       networks) and exit: 0 when every expectation held, 1 when one failed,
                       2 when the script is malformed or a command failed (docs/scenarios.md)
  --headless           run without a window
  --window             open a window even with --frames (fails without a display)
  --screenshot FILE    when the run ends, save its last frame as a PNG (windowed runs)
  --size WxH           the window's size in pixels (default 1280x720)
  --scene NAME         open this scene instead of build index 0 (a name, or #INDEX)
  --frames N           stop after N frames of 1/60 s (headless unless --window); without it,
                       run until closed (the window's close box, Ctrl+C or SIGTERM)
  --config KEY=VALUE   override a build setting for this run; may be given more than once
                       (keys: docs/build_settings.md)
  --assets DIR         the data folder: DIR/scenes/catalogue.json and DIR/build_settings.json
                       (default: $STUNTLINE_ASSETS, else assets/ beside or above the program,
                       else the source tree's assets/)
  --fps                log the frame time (mean, 99th percentile) every 5 s and print it, with
                       the peak memory, when the run ends
  --hold KEYS          hold these keys (SDL names, comma-separated, e.g. "w,d") from the first
                       frame to the last, as a player would (benchmarks, screenshots)
  --verbose            print every log line (a script run prints warnings and errors only)

Runs other than --script keep the settings store in $XDG_DATA_HOME/stuntline/settings.db
(~/.local/share/stuntline/) and log to $XDG_STATE_HOME/stuntline/stuntline.log (rotated at
1 MiB, the last three kept). A copy started while another runs plays on a read-only view of
the settings and saves nothing.
)";
}

}  // namespace app
