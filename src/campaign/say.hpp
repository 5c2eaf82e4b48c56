// The campaign's one way to speak: a line on standard error, after the
// program's name.
#pragma once

#include <string>

// Writes "pack2opb-campaign: text" and a line end, in one write.
void say(const std::string& text);
