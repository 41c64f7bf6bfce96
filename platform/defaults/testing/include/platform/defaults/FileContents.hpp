#pragma once
// Whole-file reads and writes for tests that look at or tamper with what a store left on disk.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::testing {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Puts a member into the values of a defaults file as a hand edit would, its value text as given
// (one the program cannot read, say). Answers false when the file does not begin as a saved one.
inline bool insertDefaultsValue(const std::filesystem::path& path, const std::string& key,
                                const std::string& valueText) {
    const std::string opening = R"({"values":{)";
    std::string text = readFile(path);
    if (text.rfind(opening, 0) != 0) {
        return false;
    }
    text.insert(opening.size(), "\"" + key + "\":" + valueText + ",");
    writeFile(path, text);
    return true;
}

} // namespace platform::testing
