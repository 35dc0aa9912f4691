/*
 * Finds the known name closest to a mistyped word and words the hint for it. SuggestionText asks
 * NearestName, which measures each candidate with EditDistance and keeps the best within a small
 * limit. Lengths and edits count bytes, so a letter outside ASCII can cost more than one edit.
 */
#include "suggestion.h"

#include <algorithm>
#include <cctype>

#include "translation.h"

namespace {

char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits from a to b: insertions, deletions, substitutions and swaps of
// neighbours (the optimal string alignment distance), ASCII case ignored.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i bytes of a and the first j of b; the first row
    // and column are pure insertions or deletions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours counts once: "ab" to "ba" would cost 2 by the line above, but
            // d[0][0] + 1 gives 1.
            if (i > 1 && j > 1 && Folded(a[i - 1]) == Folded(b[j - 2]) && Folded(a[i - 2]) == Folded(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

} // namespace

std::string NearestName(std::string_view word, const std::vector<std::string> &known) {
    constexpr std::size_t kLongest = 64; // a name longer than this is no slip of a known one
    // The limit also bounds the table in EditDistance to 65 by 65 entries.
    if (word.empty() || word.size() > kLongest)
        return {};
    std::size_t allowed = word.size() <= 4 ? 1 : 2;
    std::string best;
    // Starting one above the limit lets the single comparison below reject distant names as well;
    // as it is strict, the first of equally near names wins.
    std::size_t bestDistance = allowed + 1;
    for (const std::string &name : known) {
        if (name.size() > kLongest)
            continue;
        std::size_t distance = EditDistance(word, name);
        // An exact match, case aside, drops even a near name found earlier.
        if (distance == 0)
            return {};
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

std::string SuggestionText(std::string_view word, const std::vector<std::string> &known, std::string_view open,
                           std::string_view close) {
    std::string list;
    for (const std::string &name : known)
        list += (list.empty() ? "" : ", ") + std::string(open) + name + std::string(close);
    std::string nearest = NearestName(word, known);
    std::string text;
    if (!nearest.empty())
        text = "; " + Printed(HostText("did you mean %s?"), (std::string(open) + nearest + std::string(close)).c_str());
    return text + " (" + Printed(HostText("known: %s"), list.c_str()) + ")";
}
