// "infohost toggle NAME": switches the short text of the instance NAME
// between its template and its template-alt in every running infohost of
// this user that has it (waybar's and polybar's on-click-right).
#pragma once

#include <string>

// 0 when at least one running infohost toggled it, else 1 with a message.
int ToggleCommand(const std::string &name);
