/*
 * Cuts script text into numbered lists of words, and writes words back as text. splitScript takes
 * the text apart at newlines, skips blank and '#' lines, and passes each other line to splitWords,
 * whose error it completes with the line number. Both stop at the first unclosed quote, leaving
 * what was read so far in the output. joinWords goes the other way, one blank between words.
 */
#include "app/scenario/script.hpp"

namespace scenario {

namespace {
// '\r' counts as a blank so that CRLF line ends leave nothing on a line's last word.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string word;
        // A word runs to the next blank outside quotes; quoted parts may sit inside it
        // (name:"Play Button").
        while (i < line.size() && !isBlank(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            // The quotes themselves are dropped, and "" still yields a word, the empty one.
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Other backslashes stay as written: "a\b" keeps its backslash, while \" does not
                // end the quote.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                    continue;
                }
                word += c;
            }
            if (!closed) {
                error = "a quoted word is not closed";
                return false;
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

bool splitScript(const std::string& text, std::vector<Line>& lines, std::string& error) {
    lines.clear();
    size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(start, end - start);
        // Skipped lines are counted too, so the number matches the script as an editor shows it.
        ++number;
        start = end + 1;
        size_t first = 0;
        while (first < raw.size() && isBlank(raw[first])) ++first;
        if (first == raw.size() || raw[first] == '#') {
            if (end == text.size()) break;
            continue;
        }
        Line l;
        l.number = number;
        std::string why;
        if (!splitWords(raw, l.words, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        lines.push_back(std::move(l));
        if (end == text.size()) break;
    }
    return true;
}

std::string joinWords(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < words.size() && i < to; ++i) {
        const std::string& w = words[i];
        // Without quotes an empty word would vanish and one with a blank would read as two.
        bool quote = w.empty() || w.find_first_of(" \t\"\\") != std::string::npos;
        if (!out.empty()) out += ' ';
        if (!quote) {
            out += w;
            continue;
        }
        out += '"';
        for (char c : w) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out;
}

}  // namespace scenario
