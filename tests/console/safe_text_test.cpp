// Text for a line of the record or of a message: nothing typed or given can
// break the line, forge another or turn its direction.

#include "console/safe_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvanex {
namespace {

TEST(RecordText, PcCodesBecomeTheirCharactersAndControlCodesTheirVisibleSymbols) {
    EXPECT_EQ(record_text("K-7 .75"), "K-7 .75");
    EXPECT_EQ(record_text("\x82\x81\xC4\xE1\xFF"), "\u00E9\u00FC\u2500\u00DF\u00A0");
    // The length is given because the text starts with a zero byte, which would end a plain
    // literal at once. Codes below 32 map to U+2400 plus the code, so 7 gives U+2407; 127 does not
    // follow that rule and gives U+2421.
    EXPECT_EQ(record_text(std::string("\x00\x04\x07\x0A\x0D\x1A\x1B\x1F\x7F", 9)),
              "\u2400\u2404\u2407\u240A\u240D\u241A\u241B\u241F\u2421");
}

// `kept` is compared even when there is a problem, because the check returns the usable rest along
// with the complaint. An empty `problem` means the text was accepted.
struct CaseReference {
    const char* what;
    std::string text;
    std::string kept;
    std::optional<std::string> problem;
};

// Follows the code point in the message, as in "may not hold U+000A, a control, ...".
const std::string refused_character = ", a control, line-break or direction character";

TEST(CaseReferenceRule, TakesTextExactlyAndRefusesWhatCouldForgeOrDisguiseAnEntry) {
    const std::string eighty(80, 'x');
    // 80 characters but 320 bytes, so a limit counted in bytes would refuse it.
    const std::string eighty_emoji = [] {
        std::string text;
        for (int i = 0; i < 80; ++i) text += "\U0001F697";
        return text;
    }();
    // Too long a text is cut to its first 80 characters, and refused characters are taken out
    // wherever they stand. With several problems the first one in the text is named: the isolate
    // case loses U+2066 and U+2069 but reports U+2066. Literals are split after \x escapes, which
    // would otherwise take the 7 as a digit.
    const std::vector<CaseReference> cases = {
        {"plain text", "CR 2026/118", "CR 2026/118", std::nullopt},
        {"blanks are kept", "  K-7  ", "  K-7  ", std::nullopt},
        {"only blanks", "   ", "   ", std::nullopt},
        {"letters beyond ASCII", "Akte \u00C4-7 \u6848", "Akte \u00C4-7 \u6848", std::nullopt},
        {"80 characters", eighty, eighty, std::nullopt},
        {"80 characters of four bytes each", eighty_emoji, eighty_emoji, std::nullopt},
        {"81 characters", eighty + "y", eighty, "may hold at most 80 characters"},
        {"a line feed", "K-7\nCase: forged", "K-7Case: forged", "may not hold U+000A" + refused_character},
        {"a tab", "K\t7", "K7", "may not hold U+0009" + refused_character},
        {"DEL", "K\x7F" "7", "K7", "may not hold U+007F" + refused_character},
        {"NEL, a C1 control", "K\u0085" "7", "K7", "may not hold U+0085" + refused_character},
        {"the line separator", "K-7\u2028Case: forged", "K-7Case: forged", "may not hold U+2028" + refused_character},
        {"the paragraph separator", "K\u2029" "7", "K7", "may not hold U+2029" + refused_character},
        {"a right-to-left override", "\u202E" "CR 118", "CR 118", "may not hold U+202E" + refused_character},
        {"a left-to-right embedding", "\u202A" "CR", "CR", "may not hold U+202A" + refused_character},
        {"an isolate", "CR\u2066" "1\u2069", "CR1", "may not hold U+2066" + refused_character},
        {"a right-to-left mark", "CR\u200F", "CR", "may not hold U+200F" + refused_character},
        {"a left-to-right mark", "CR\u200E", "CR", "may not hold U+200E" + refused_character},
        {"the Arabic letter mark", "CR\u061C", "CR", "may not hold U+061C" + refused_character},
        {"bytes that are not UTF-8", "K\xE9" "7", "K7", "must be UTF-8 text"},
        {"the first problem is the one named", "\xFF\n", "", "must be UTF-8 text"},
    };
    for (const CaseReference& reference : cases) {
        const CaseReferenceCheck check = check_case_reference(reference.text);
        EXPECT_EQ(check.kept, reference.kept) << reference.what;
        EXPECT_EQ(check.problem, reference.problem) << reference.what;
    }
}

TEST(QuotedText, StaysOneLineAndSendsNoControlToTheTerminal) {
    EXPECT_EQ(quoted("cases/k7.txt"), "\"cases/k7.txt\"");
    EXPECT_EQ(quoted("k\u00E9 \"7\" a\\b"), "\"k\u00E9 \\\"7\\\" a\\\\b\"");
    EXPECT_EQ(quoted("k7\n.txt"), "\"k7\\x0A.txt\"");
    EXPECT_EQ(quoted("\x1b[2Jk7"), "\"\\x1B[2Jk7\"");
    EXPECT_EQ(quoted("k\xE9\u202E" "7"), "\"k\\xE9\\u202E7\"");
    // The second argument chooses the mark, and that mark is then the one escaped inside.
    EXPECT_EQ(quoted("it's", '\''), "'it\\'s'");
}

// Cut by characters, never inside one or inside an escape, so that a huge
// value gives a message of a line.
TEST(QuotedText, IsCutToEightyCharactersWithAnEllipsis) {
    const std::string eighty(80, 'x');
    EXPECT_EQ(quoted_excerpt(eighty, '\''), "'" + eighty + "'");
    // The ellipsis counts towards the 80, so 81 characters become 79 and the ellipsis, while
    // exactly 80 stay whole.
    EXPECT_EQ(quoted_excerpt(eighty + "y", '\''), "'" + std::string(79, 'x') + "\u2026'");
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "\u00E9";
    std::string kept;
    for (int i = 0; i < 79; ++i) kept += "\u00E9";
    EXPECT_EQ(quoted_excerpt(accents), "\"" + kept + "\u2026\"");
    // An escape counts as the one character it stands for: 78 and one line feed make 79, though
    // the line feed is written as four.
    EXPECT_EQ(quoted_excerpt(std::string(78, 'x') + "\n\n\n"), "\"" + std::string(78, 'x') + "\\x0A\u2026\"");
    // 79 characters and two stray bytes count as 81, so the ellipsis takes the place of both
    // bytes.
    EXPECT_EQ(quoted_excerpt(std::string(79, 'x') + "\xFF\xFF"), "\"" + std::string(79, 'x') + "\u2026\"");
}

}  // namespace
}  // namespace korvanex
