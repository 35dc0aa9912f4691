#include "word_table.h"

#include <cstdlib>
#include <cstring>

#include "text.h"

namespace sixcast {

namespace {

const char *const kDefaults[kWordCount] = {
    "nord",       "south", "west", "east",             "north-east", "north-west", "south-east",
    "south-west", "m/sec", "rain", "snow with a rain", "snow",       "mm Hg",
};

char *gWords[kWordCount] = {}; // module-wide, written only by Make/FreeWordTable

void *SystemAllocate(std::size_t bytes) {
    return std::malloc(bytes);
}

WordAllocator gAllocate = SystemAllocate;

char *OwnedCopy(const char *text) {
    std::size_t length = std::strlen(text);
    char *copy = static_cast<char *>(gAllocate(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

const char *WordDefault(Word word) {
    return word >= 0 && word < kWordCount ? kDefaults[word] : nullptr;
}

char *TranslateWord(const HostServices *host, const char *english) {
    char translation[kTranslationSize];
    if (host != nullptr && host->translate != nullptr &&
        host->translate(english, translation, sizeof translation) != 0) {
        translation[sizeof translation - 1] = '\0'; // a host that overran its size still ends here
        return OwnedCopy(translation);
    }
    return OwnedCopy(english);
}

void MakeWordTable(const HostServices *host) {
    FreeWordTable();
    for (int32_t word = 0; word < kWordCount; ++word)
        gWords[word] = TranslateWord(host, kDefaults[word]);
}

void FreeWordTable() {
    for (char *&word : gWords) {
        std::free(word);
        word = nullptr;
    }
}

const char *WordText(int32_t word) {
    return word >= 0 && word < kWordCount ? gWords[word] : nullptr;
}

int32_t WordIfPresent(int32_t word) {
    return WordText(word) != nullptr ? word : kNoWord;
}

void SetWordAllocator(WordAllocator allocate) {
    gAllocate = allocate != nullptr ? allocate : SystemAllocate;
}

} // namespace sixcast
