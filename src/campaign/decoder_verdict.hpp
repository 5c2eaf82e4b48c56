// The decoder's verdict on a run's answer, taken from its JSON document
// into the run's record when the run ends.
#pragma once

#include <string>

#include "campaign/record.hpp"

// Fills the record's verdict from the decoder's document (json) and its
// standard error (errors): outcome::decoder_failed, with the last line of
// its errors, when the document gives no outcome.
void take_verdict(const std::string& json, const std::string& errors, run_record& r);
