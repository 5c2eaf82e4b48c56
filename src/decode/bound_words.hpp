// The words that name each kind of bound in the decoder's text, with the
// resources' names; the bound library names them in JSON alone.
#pragma once

#include <string>

#include "bound/bound.hpp"
#include "instance/instance.hpp"

// The words that name kind k in text, such as "items that cannot share a
// bin" or "L2 bound, first resource".
std::string bound_kind_words(bound_kind k, const instance_names& names);
