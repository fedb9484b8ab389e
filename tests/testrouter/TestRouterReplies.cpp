/*
 * Builds the JSON content of the test router's replies and reads call parameters. error, failure,
 * notFound and permissionDenied nest into the usual "status"/"errors" shape, and member,
 * stringParam and boolParam give nothing rather than throwing when a member is missing or has the
 * wrong type. serialize tries the JSON library's dump first and only on a type_error walks the
 * value itself through rawDump and rawString. That fallback lets strings that are not valid UTF-8
 * go out byte for byte.
 */
#include "TestRouterInternal.h"

namespace kestrane::test {

namespace {

// JSON text of a string, its bytes as they are: some routers send names that
// are not valid UTF-8, and tests put such names in the state.
std::string rawString(const std::string& text)
{
    try {
        return Json(text).dump();
    } catch (const Json::type_error&) {
        std::string out = "\"";
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
        return out + "\"";
    }
}

// Walks arrays and objects itself so that every string, keys included, goes through rawString;
// numbers, booleans and null use the library's dump.
std::string rawDump(const Json& value)
{
    if (value.is_string()) {
        return rawString(value.get_ref<const std::string&>());
    }
    if (value.is_array()) {
        std::string out = "[";
        for (const Json& element : value) {
            // A size above 1 means something already follows the opening bracket, so every element
            // but the first gets a comma before it.
            out += (out.size() > 1 ? "," : "") + rawDump(element);
        }
        return out + "]";
    }
    if (value.is_object()) {
        std::string out = "{";
        for (const auto& item : value.items()) {
            out += (out.size() > 1 ? "," : "") + rawString(item.key()) + ":" + rawDump(item.value());
        }
        return out + "}";
    }
    return value.dump();
}

} // namespace

namespace detail {

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // Only spaces and tabs are cut. For example, "  ab \t" gives first 2 and last 3, so length 2
    // and "ab"; a blank text gives an empty string.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        // Only the space separates words, and runs of spaces yield no empty words; a tab stays
        // inside a word.
        if (c == ' ') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

std::string nowIso()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // UTC, matching the "Z" in the format.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

Json error(long code, const std::string& description, const std::string& info)
{
    return Json{{"error", code}, {"description", description}, {"info", info}};
}

// A failed call's content: "status" null and one error.
Json failure(long code, const std::string& description, const std::string& info)
{
    return Json{{"status", nullptr}, {"errors", Json::array({error(code, description, info)})}};
}

Json notFound(const std::string& info)
{
    return failure(196618, "Object or parameter not found", info);
}

Json permissionDenied(const std::string& service)
{
    return failure(13, "Permission denied", service);
}

Json status(Json value)
{
    return Json{{"status", std::move(value)}};
}

const Json* member(const Json& object, const char* name)
{
    // A params value that is not an object, null included, counts as having no members.
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::string stringParam(const Json& params, const char* name)
{
    const Json* value = member(params, name);
    // A missing member and a non-string one both give an empty string, which callers cannot tell
    // from a real "".
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::optional<bool> boolParam(const Json& params, const char* name)
{
    const Json* value = member(params, name);
    if (value && value->is_boolean()) {
        return value->get<bool>();
    }
    return std::nullopt;
}

// Compact JSON text; strings that are not valid UTF-8 go out byte for byte.
std::string serialize(const Json& value)
{
    try {
        return value.dump();
    } catch (const Json::type_error&) {
        return rawDump(value);
    }
}

Content statusOf(const Json& value)
{
    return Content("{\"status\":" + serialize(value) + "}");
}

} // namespace detail

} // namespace kestrane::test
