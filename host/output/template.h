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
// Every value is cleaned to one line and escaped for the format.
#pragma once

#include <ctime>
#include <string>

#include "output.h"
#include "render.h"

std::string ExpandTemplate(const std::string &tmpl, const InstanceView &view, std::time_t now, IconSet icons,
                           Escape escape);

// The value of key in step (0: the first anywhere, N: step N); nullptr
// when absent.
const std::string *FieldValue(const Fields &fields, const std::string &key, int step);
