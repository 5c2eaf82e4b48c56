// The campaign's messages on standard error, one line each.
#include "campaign/say.hpp"

#include <unistd.h>

void say(const std::string& text) {
    const std::string line = "pack2opb-campaign: " + text + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
}
