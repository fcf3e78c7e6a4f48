/*
 * Parses a JSON text in one forward pass, by recursive descent, and gives up at the first thing it
 * does not handle. ParsePlainJson runs a Reader over the text: Document reads one value, Value
 * picks a reader by the first character, and Object and Array call Value again for what they hold.
 * All of them share the cursor p_, which stands just past whatever was read last. A false from any
 * level passes straight up and becomes nullopt, so a half-built value never reaches the caller.
 */
#include "engine/content/plain_json.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace dangle {

namespace {

using nlohmann::json;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one document; false as soon as the text is anything but plain JSON (see the header).
class Reader {
public:
    // Keeps only pointers into the text, which must outlive the reader.
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Anything but white space after the value is refused: "1 2" stops at the 2 with p_ short of
    // end_.
    bool Document(json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return p_ == end_;
    }

private:
    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // The length test comes first so that memcmp cannot read past the end of the text. What
    // follows the word is left to the caller: in "truex" the x is refused there.
    bool Word(const char* word, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // `depth` counts the containers around this value, 0 at the top. Only objects and arrays add
    // to it, so with MAX_DEPTH at 200 the 200th nested container is read and the 201st refused,
    // which bounds the recursion.
    bool Value(json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                if (!Word("true", 4)) return false;
                out = true;
                return true;
            case 'f':
                if (!Word("false", 5)) return false;
                out = false;
                return true;
            case 'n':
                if (!Word("null", 4)) return false;
                out = nullptr;
                return true;
            default:
                // Also the way out for stray characters: Number refuses whatever is neither a
                // minus sign nor a digit, such as the ] in "[1,]".
                return Number(out);
        }
    }

    bool Object(json& out, int depth) {
        if (depth > plain_json::MAX_DEPTH) return false;
        ++p_;
        out = json::object();
        json::object_t& object = out.get_ref<json::object_t&>();
        SkipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            // After a comma the loop comes back here, so a trailing comma as in {"a":1,} fails: a
            // key must follow.
            if (p_ == end_ || *p_ != '"') return false;
            std::string key;
            if (!String(key)) return false;
            SkipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            SkipSpace();
            json value;
            if (!Value(value, depth)) return false;
            object.insert_or_assign(std::move(key), std::move(value));  // the last of equal keys wins
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            SkipSpace();
        }
    }

    bool Array(json& out, int depth) {
        if (depth > plain_json::MAX_DEPTH) return false;
        ++p_;
        out = json::array();
        json::array_t& array = out.get_ref<json::array_t&>();
        SkipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            // The element is added as null and then filled in place, which saves a move. The
            // reference from back() holds because this array does not grow until Value returns.
            array.emplace_back();
            if (!Value(array.back(), depth)) return false;
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            SkipSpace();
        }
    }

    // From the opening quote to past the closing one.
    bool String(std::string& out) {
        ++p_;
        const char* run = p_;  // the characters since the last escape, appended at once
        while (p_ != end_) {
            // Unsigned, because a plain char may be signed and bytes from 0x80 up would then
            // compare as negative.
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c < 0x20 || c >= 0x80) return false;
            if (c != '\\') {
                ++p_;
                continue;
            }
            out.append(run, p_);
            if (++p_ == end_) return false;
            switch (*p_++) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    // Checked once for all four digits, so the loop can advance without testing
                    // for the end.
                    if (end_ - p_ < 4) return false;
                    unsigned cp = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int d = HexDigit(*p_++);
                        if (d < 0) return false;
                        cp = cp * 16 + static_cast<unsigned>(d);
                    }
                    if (cp >= 0xD800 && cp <= 0xDFFF) return false;  // a surrogate (pair): left to the full reader
                    if (cp < 0x80) {
                        out += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | (cp >> 6));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (cp >> 12));
                        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default:
                    return false;
            }
            // The next run starts after the escape, whose own characters must not be copied.
            run = p_;
        }
        return false;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, read as nlohmann reads it: without a fraction
    // or an exponent by strtoull (strtoll with a sign), otherwise by strtod.
    bool Number(json& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        // A leading zero stands alone: "012" ends as a number after the 0, and the 1 is then
        // refused by whoever called Value.
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && IsDigit(*p_)) ++p_;
        } else {
            return false;
        }
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (p_ == end_ || !IsDigit(*p_)) return false;
            while (p_ != end_ && IsDigit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !IsDigit(*p_)) return false;
            while (p_ != end_ && IsDigit(*p_)) ++p_;
        }
        // The strto functions need a terminated string, which a string_view does not promise, so
        // the number is copied. Up to 63 characters fit beside the terminator; a longer number is
        // refused even when its value would be in range.
        char token[64];
        const size_t n = static_cast<size_t>(p_ - start);
        if (n >= sizeof token) return false;
        std::memcpy(token, start, n);
        token[n] = '\0';
        char* tokenEnd = nullptr;
        // The strto functions set errno on overflow but never clear it, so an old error would
        // otherwise refuse a good number.
        errno = 0;
        if (integer && negative) {
            const long long v = std::strtoll(token, &tokenEnd, 10);
            if (errno != 0 || tokenEnd != token + n) return false;  // out of range: a double there
            out = static_cast<json::number_integer_t>(v);
        } else if (integer) {
            // 18446744073709551615 is the largest value taken; one more sets errno.
            const unsigned long long v = std::strtoull(token, &tokenEnd, 10);
            if (errno != 0 || tokenEnd != token + n) return false;
            out = static_cast<json::number_unsigned_t>(v);
        } else {
            const double v = std::strtod(token, &tokenEnd);
            // strtod follows the C locale: where the decimal mark is a comma it stops at the point
            // of "1.5", and the tokenEnd test refuses the number instead of yielding 1. errno is
            // not tested here because a tiny value that underflows may set it too.
            if (tokenEnd != token + n || !std::isfinite(v)) return false;  // the full reader refuses overflow
            out = v;
        }
        return true;
    }

    // The next unread character; it never moves beyond end_.
    const char* p_;
    const char* end_;
};

}  // namespace

// The text "null" gives a filled optional holding a JSON null, while empty text gives nullopt, so
// test the optional and not the value.
std::optional<nlohmann::json> ParsePlainJson(std::string_view text) {
    json out;
    Reader reader(text);
    if (!reader.Document(out)) return std::nullopt;
    return out;
}

}  // namespace dangle
