// The quick reader of content JSON gives exactly what nlohmann::json::parse gives (the same types,
// the same values, bit for bit), or nothing, for the full reader to take the text.
#include "engine/content/plain_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace dangle {
namespace {

using nlohmann::json;

// Same type at every place, same keys, same strings, numbers equal bit for bit (0.0 is not -0.0).
void ExpectSame(const json& quick, const json& full, const std::string& where) {
    // Compared first, because the switch below reads both values as the type of the full one. It
    // also tells signed from unsigned integers, which would compare equal by value. A failed
    // ASSERT leaves just this call, so the neighbours of a wrong value are still compared.
    ASSERT_EQ(quick.type(), full.type()) << where;
    switch (full.type()) {
        case json::value_t::object: {
            ASSERT_EQ(quick.size(), full.size()) << where;
            // The sizes are equal, so finding each key of one object in the other proves that the
            // key sets are the same.
            for (auto it = full.begin(); it != full.end(); ++it) {
                // quick is const, and reading an absent key of a const object with [] is not
                // allowed, so the key is checked before the next line uses it.
                ASSERT_TRUE(quick.contains(it.key())) << where << "/" << it.key();
                ExpectSame(quick[it.key()], it.value(), where + "/" + it.key());
            }
            break;
        }
        case json::value_t::array:
            ASSERT_EQ(quick.size(), full.size()) << where;
            for (size_t i = 0; i < full.size(); ++i) ExpectSame(quick[i], full[i], where + "/" + std::to_string(i));
            break;
        case json::value_t::number_float: {
            const double a = quick.get<double>(), b = full.get<double>();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << where << ": " << a << " and " << b;
            break;
        }
        default:
            EXPECT_EQ(quick, full) << where;
    }
}

// `depth` arrays ([[...]]) or objects ({"k": {"k": ...}}) one in another.
std::string Nested(char open, char close, int depth) {
    std::string text;
    // The first brace stands alone and each later one follows a key. Depth 3 gives {"k": {"k":
    // {}}}, and for arrays [[[]]].
    for (int i = 0; i < depth; ++i) text += open == '{' && i > 0 ? std::string("\"k\": {") : std::string(1, open);
    return text + std::string(static_cast<size_t>(depth), close);
}

// The text must be valid JSON, since json::parse throws on anything else. Being left to the full
// reader and being read differently are two separate failures, so the messages tell them apart.
void ExpectReadAsTheFullReaderReadsIt(const std::string& text) {
    const std::optional<json> quick = ParsePlainJson(text);
    ASSERT_TRUE(quick) << "left to the full reader: " << text;
    ExpectSame(*quick, json::parse(text), text.substr(0, 80));
}

TEST(PlainJson, ReadsPlainJsonAsTheFullReaderDoes) {
    // The integers sit at the edges of 64 bits: 9223372036854775808 is one above the largest
    // signed value and so has to become unsigned. 1e-400 is too small for a double and is read
    // without an error. When a key is repeated the last value counts, so "k" ends as "last".
    const std::vector<std::string> texts = {
        "0", "-0", "7", "-7", "18446744073709551615", "-9223372036854775808", "9223372036854775808",
        "0.5", "-0.0", "1e3", "1E3", "1e+3", "1e-3", "-2.5e-2", "1.7976931348623157e308", "4.9e-324", "1e-400",
        "0.1", "3.14159265358979323846264338327950288", "123456789012345678901234567890.5", "1.0",
        "true", "false", "null", "\"\"", "\"text\"", " \t\r\n[ 1 , 2 ]\n\t ",
        R"("\" \\ \/ \b \f \n \r \t")", R"("\u0041\u00e9\u20ac\u0000\u007f\u0080\u07ff\u0800\uffff")",
        R"({"b": 1, "a": [true, false, null, {"c": {}}], "": "empty key"})", "[]", "{}", "[[[[]]]]",
        R"({"k": 1, "k": 2, "j": [1], "k": "last"})",
        R"({"name": "Level", "position": [-1.5, 2, 0], "components": [{"type": "Body2D", "mass": 0.25}]})",
    };
    for (const std::string& text : texts) ExpectReadAsTheFullReaderReadsIt(text);
}

// What the quick reader leaves to the full one: every kind of error (whose message the full reader
// words), and valid text beyond plain ASCII JSON.
TEST(PlainJson, LeavesAnythingButPlainJsonToTheFullReader) {
    // Getting nothing back does not mean that the text is wrong. 18446744073709551616 is valid but
    // one above the largest 64-bit integer, and accented letters and surrogate pairs are valid
    // too. The last text is given a length, because a zero byte inside it would otherwise end it
    // early.
    const std::vector<std::string> texts = {
        "", " ", "[1,]", "{\"a\":1,}", "[1 2]", "{\"a\" 1}", "{a: 1}", "{\"a\":}", "01", "-", "1.", ".5", "+1",
        "1e", "1e+", "--1", "0x10", "tru", "nul", "True", "[1]]", "[1] x", "\"open", "\"bad \\x escape\"",
        "\"tab\there\"", "\"line\nbreak\"", "\"\\u12\"", "\"\\u12G4\"", "// comment\n1", "/* c */ 1", "NaN",
        "Infinity", "1e999", "-1e999", "18446744073709551616", "-9223372036854775809",
        "\xEF\xBB\xBF{}",  // a byte-order mark
        "\"caf\xC3\xA9\"", "\"\xFF\"",  // bytes above 127, valid or not
        R"("\ud83d\ude00")", R"("\ud83d")", R"("\ude00")", R"("\ud800")", R"("\udfff")",  // surrogates
        "{", "[", "[{]", "{\"a\"", "{\"a\":1", "{\"a\"=1}", "[1,", "\"abc\\", "\"\\uG", "\"\\u00",  // cut short
        "\"\\u000G", "{\"a", "{a\": 1}", "{\"a\": 1, b\": 2}",
        Nested('[', ']', plain_json::MAX_DEPTH + 1), Nested('{', '}', plain_json::MAX_DEPTH + 1),
        std::string("[1\0]", 4),
    };
    for (const std::string& text : texts) EXPECT_FALSE(ParsePlainJson(text)) << text.substr(0, 60);
    // Nesting up to the limit is read.
    ExpectReadAsTheFullReaderReadsIt(Nested('[', ']', plain_json::MAX_DEPTH));
    // Objects and arrays are tried separately at the limit, as they are one level beyond it in the
    // list above.
    ExpectReadAsTheFullReaderReadsIt(Nested('{', '}', plain_json::MAX_DEPTH));
}

// Each content file must be plain enough for the quick reader. A file with a letter outside ASCII
// in it fails here, even though the full reader could load it.
TEST(PlainJson, ReadsEveryFileOfTheGamesContent) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DANGLE_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") continue;
        // Binary mode hands over the bytes as they are on disk, line ends included.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Adds the file's path to any failure in the helper, whose own messages show just the
        // text.
        SCOPED_TRACE(entry.path().string());
        ExpectReadAsTheFullReaderReadsIt(text.str());
        ++files;
    }
    // A wrong or empty folder would give the loop nothing to do and the test would pass without
    // checking anything.
    EXPECT_GT(files, 100);
}

// Documents made at random (seeded: the same every run), written compact and indented.
class RandomDocument {
public:
    explicit RandomDocument(uint32_t seed) : random_(seed) {}

    json Make(int depth) {
        // Kinds 6 and 7 are the array and the object. Below depth 4 they are no longer drawn, so a
        // document has at most five of them one in another, at depths 0 to 4, and the recursion
        // ends.
        const uint32_t kind = Next(depth > 4 ? 6 : 8);
        switch (kind) {
            case 0: return nullptr;
            case 1: return Next(2) == 0;
            // Gives -1000000 to 999999, so both signs occur.
            case 2: return static_cast<int64_t>(Next(2000000)) - 1000000;
            // Two draws of 32 bits fill the whole unsigned range, including values too large for a
            // signed integer.
            case 3: return static_cast<uint64_t>(random_()) << 32 | random_();
            case 4: {
                double d;
                const uint64_t bits = static_cast<uint64_t>(random_()) << 32 | random_();
                std::memcpy(&d, &bits, sizeof d);
                // Any pattern of bits can come up, so very large and very small doubles are tried
                // as well. JSON has no way to write infinity or NaN, so those are replaced by a
                // multiple of a quarter.
                return std::isfinite(d) ? d : 0.25 * static_cast<double>(Next(1000));
            }
            case 5: return Text();
            case 6: {
                json a = json::array();
                for (uint32_t i = Next(5); i > 0; --i) a.push_back(Make(depth + 1));
                return a;
            }
            default: {
                json o = json::object();
                // Up to four entries are drawn, but Text may give the same key twice, and then the
                // later value replaces the earlier one.
                for (uint32_t i = Next(5); i > 0; --i) o[Text()] = Make(depth + 1);
                return o;
            }
        }
    }

private:
    // A number from 0 to n - 1; n must not be zero.
    uint32_t Next(uint32_t n) { return random_() % n; }
    std::string Text() {
        // Mostly characters that have to be escaped when written, along with a few plain ones.
        // They are all ASCII, because the quick reader must accept each document made here.
        static const char* pieces[] = {"a", "Z", " ", "\"", "\\", "/", "\b", "\f", "\n", "\r", "\t", "\x01", "\x1f", "~", "0"};
        std::string s;
        for (uint32_t i = Next(8); i > 0; --i) s += pieces[Next(sizeof pieces / sizeof *pieces)];
        return s;
    }
    std::mt19937 random_;
};

TEST(PlainJson, ReadsWrittenDocumentsAsTheFullReaderDoes) {
    RandomDocument documents(20270104);
    for (int i = 0; i < 300; ++i) {
        const json doc = documents.Make(0);
        // The same document is read in both forms. The indented one adds spaces and line breaks
        // between the parts, which the compact one does not have.
        ExpectReadAsTheFullReaderReadsIt(doc.dump());
        ExpectReadAsTheFullReaderReadsIt(doc.dump(2));
    }
}

}  // namespace
}  // namespace dangle
