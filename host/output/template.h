// Short-text templates. The template is the user's text and passes through
// as written (cleaned to one line only): polybar tags, Pango markup, a
// lone "%". "%{...}" is always a polybar tag, never a placeholder; "{{"
// and "}}" give "{" and "}". A placeholder "{...}" gives:
//   {Key}      the first value of the field Key (the module's own label,
//              whatever the language: see UntranslatedText)
//   {Key@N}    the value of Key in step N (1 the first; steps are the
//              runs of fields between "-" separators)
//   {name}     the instance's name;  {status}  ok, waiting, stale, error
//   {age}      how old the fields are;  {icon}, {icon@N}  see IconOf
//   {-}        nothing, as a key that is absent
//   {USD}      ratefeed: the rate alone of the currency of that code
//              (a field of that key comes first)
// Every value is cleaned to one line and escaped for the format.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "output.h"
#include "render.h"

std::string ExpandTemplate(const std::string &tmpl, const InstanceView &view, std::time_t now, IconSet icons,
                           Escape escape);

// The value of key in step (0: the first anywhere, N: step N); nullptr
// when absent.
const std::string *FieldValue(const Fields &fields, const std::string &key, int step);

// The template's pieces in order: each run of literal text (braces
// undoubled, polybar tags whole) and each placeholder's inside.
void ScanTemplate(const std::string &tmpl, const std::function<void(const std::string &)> &literal,
                  const std::function<void(const std::string &)> &placeholder);

// The field keys the template's placeholders name ("{Wind@2}" is Wind),
// without {name}, {status}, {age}, {icon} and {-}.
std::vector<std::string> TemplateFieldKeys(const std::string &tmpl);
