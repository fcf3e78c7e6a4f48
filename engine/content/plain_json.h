#pragma once
// A quick reader for the JSON of content files, for the common case: text that is plain JSON in
// ASCII, nested at most MAX_DEPTH deep. It gives exactly the value nlohmann::json::parse gives
// (the same types: an integer without a sign is unsigned, one with a minus sign is signed, a
// number with a fraction or an exponent is a double read by strtod; the last of equal keys wins),
// in about a third of the time. Anything else (a syntax error, a byte above 127, a \u escape of a
// surrogate, a number out of range, deeper nesting) gives nothing: the caller then reads the text
// with nlohmann::json::parse, which takes what is valid and words the error of what is not.
//
//   if (auto quick = ParsePlainJson(text)) return *quick;
//   return nlohmann::json::parse(text);   // and its parse_error for the designer
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace dangle {

std::optional<nlohmann::json> ParsePlainJson(std::string_view text);

namespace plain_json {
constexpr int MAX_DEPTH = 200;
}

}  // namespace dangle
