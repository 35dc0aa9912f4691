/*
 * Copies the unit suffix into a buffer one byte larger, for the terminator.
 */
#include "display_suffix.h"

#include "text.h"

void ReadDisplaySuffix(const DisplayPrefs *prefs, char (&out)[kDisplaySuffixSize]) {
    out[0] = '\0';
    if (prefs != nullptr)
        TextCopyN(out, sizeof out, prefs->suffix, sizeof prefs->suffix);
}
