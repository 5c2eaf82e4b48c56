// The words that name each kind of bound in the decoder's text.
#include "decode/bound_words.hpp"

#include "decode/text_forms.hpp"

std::string bound_kind_words(bound_kind k, const instance_names& names) {
    switch (k) {
    case bound_kind::capacity:
        return "the capacity bound";
    case bound_kind::l2_first_resource:
        return "L2 bound, " + resource_noun(names, 0);
    case bound_kind::l2_second_resource:
        return "L2 bound, " + resource_noun(names, 1);
    case bound_kind::patterns:
        return "the pattern bound";
    case bound_kind::incompatible_items:
        break;
    }
    return "items that cannot share a bin";
}
