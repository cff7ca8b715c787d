#pragma once
// Scenario scripts as text: one command per line, words separated by blanks, a word with blanks
// in double quotes (with \" and \\ escapes); blank lines and lines starting with '#' are skipped.
#include <string>
#include <vector>

namespace scenario {

struct Line {
    int number = 0;  // from 1
    std::vector<std::string> words;
};

// Splits one line into words. False (with `error`) for an unterminated quote.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error);
// Every command line of a script. False with `error` ("line N: ...") at the first bad line.
bool splitScript(const std::string& text, std::vector<Line>& lines, std::string& error);
// Words written back as a script would hold them (quoted where needed), for messages.
std::string joinWords(const std::vector<std::string>& words, size_t from = 0, size_t to = std::string::npos);

}  // namespace scenario
