/*
 * Filters device records with a boolean expression over the words of each record's "Tags" string.
 * TagExpression splits the text into tokens once, in its constructor. Each matches call then runs
 * a recursive-descent parse (or, then and, then not/parentheses/word) of the same tokens against
 * one tag list, so one object evaluates many records. filterDevices first checks that the
 * expression parses at all, then writes the matching records out as JSON array text.
 */
#include "TestRouterInternal.h"

namespace kestrane::test {

namespace {

// ---- Device filter expressions: words of "Tags" joined by and/or/not ----

class TagExpression {
public:
    explicit TagExpression(const std::string& text) { tokenize(text); }

    // Whether the record's tags satisfy the expression; nullopt when it does not parse.
    std::optional<bool> matches(const std::vector<std::string>& tags)
    {
        // Resets the parse cursor and error flag so the same token list can be evaluated again.
        // tags_ is only read during this call.
        tags_ = &tags;
        pos_ = 0;
        ok_ = true;
        const bool result = parseOr();
        // Leftover tokens also fail the parse. For "wifi eth", parseOr consumes only "wifi", so
        // pos_ is 1 of 2 and the result is nullopt.
        if (!ok_ || pos_ != tokens_.size()) {
            return std::nullopt;
        }
        return result;
    }

private:
    // Operators become canonical tokens: "&&" gives "and", "||" gives "or", and a "not" word gives
    // "!". Typed words "and" and "or" pass through unchanged and so also act as operators. For
    // example, "lan && !wifi" gives lan, and, !, wifi.
    void tokenize(const std::string& text)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '(' || c == ')' || c == '!') {
                tokens_.emplace_back(1, c);
                ++i;
            } else if ((c == '&' || c == '|') && i + 1 < text.size() && text[i + 1] == c) {
                tokens_.push_back(c == '&' ? "and" : "or");
                i += 2;
            } else {
                std::string word;
                while (i < text.size() && !std::strchr(" \t()!&|", text[i])) {
                    word += text[i++];
                }
                // The word loop stops at once on a single '&' or '|'. The "?" token makes parseNot
                // fail, and skipping the character keeps the loop moving.
                if (word.empty()) { // a lone '&' or '|'
                    tokens_.push_back("?");
                    ++i;
                } else {
                    tokens_.push_back(word == "not" ? "!" : word);
                }
            }
        }
    }

    // Lowest precedence level, so "a and b or c" groups as (a and b) or c.
    bool parseOr()
    {
        bool value = parseAnd();
        while (ok_ && pos_ < tokens_.size() && tokens_[pos_] == "or") {
            ++pos_;
            // parseAnd runs before "|| value" so that its tokens are always consumed. Written the
            // other way round, short-circuiting would leave pos_ behind and fail the parse.
            value = parseAnd() || value;
        }
        return value;
    }

    bool parseAnd()
    {
        bool value = parseNot();
        while (ok_ && pos_ < tokens_.size() && tokens_[pos_] == "and") {
            ++pos_;
            // Same ordering as in parseOr: parseNot must consume its operand even when value is
            // already false.
            value = parseNot() && value;
        }
        return value;
    }

    bool parseNot()
    {
        // Running out where an operand is needed fails the parse, for example in "wifi and" or in
        // "!" alone.
        if (pos_ >= tokens_.size()) {
            ok_ = false;
            return false;
        }
        const std::string token = tokens_[pos_++];
        if (token == "!") {
            // Recursion allows stacked negation: "!!wifi" has the same value as "wifi".
            return !parseNot();
        }
        if (token == "(") {
            const bool value = parseOr();
            // "(wifi" with no closing parenthesis fails here.
            if (pos_ >= tokens_.size() || tokens_[pos_] != ")") {
                ok_ = false;
                return false;
            }
            ++pos_;
            return value;
        }
        // Only plain tag words are known here (no ".Member==value" tests).
        if (token == ")" || token == "and" || token == "or" || token == "?" || token.front() == '.'
            || token.find('=') != std::string::npos) {
            ok_ = false;
            return false;
        }
        // The tag word must match exactly and case-sensitively, so "WiFi" does not match "wifi".
        return std::find(tags_->begin(), tags_->end(), token) != tags_->end();
    }

    // Built once by tokenize and only read afterwards.
    std::vector<std::string> tokens_;
    const std::vector<std::string>* tags_ = nullptr;
    // Index of the next unread token in tokens_.
    std::size_t pos_ = 0;
    // Cleared by any parse error. The loops check it and stop as soon as a parse error is seen.
    bool ok_ = true;
};

} // namespace

namespace detail {

// The JSON text of the records whose tags satisfy the expression; nullopt when it does not parse.
std::optional<std::string> filterDevices(const Json& devices, const std::string& expression)
{
    // The parse check with an empty tag list rejects bad syntax even when devices is empty. Only
    // whether the result is nullopt matters here, not its value.
    TagExpression parsed(expression);
    if (!parsed.matches({})) {
        return std::nullopt;
    }
    std::string text = "[";
    for (const Json& record : devices) {
        const Json* tags = member(record, "Tags");
        // A record without a string "Tags" gets an empty word list, so it matches only expressions
        // that hold without tags, such as "!wifi".
        const auto words = splitWords(tags && tags->is_string() ? tags->get<std::string>() : std::string());
        const auto match = parsed.matches(words);
        if (!match) {
            return std::nullopt;
        }
        if (*match) {
            // "[" has size 1, so a comma is added only before the second and later matches.
            text += (text.size() > 1 ? "," : "") + serialize(record);
        }
    }
    return text + "]";
}

} // namespace detail

} // namespace kestrane::test
