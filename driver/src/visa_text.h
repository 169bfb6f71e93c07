// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Constant text and buffers handed to VISA. Headers of VISA 5 and later declare them constant
// (ViConstBuf, ViConstRsrc, ViConstString); older ones take ViBuf, ViRsrc and ViString for the
// same parameters, which VISA only reads. visaArgument gives an argument the type the header in
// use declares, so that the driver builds against either: the driver's only cast of that kind.

#include <cstddef>
#include <tuple>

namespace kprx4160 {

template <typename Function>
struct VisaParameters;
template <typename Result, typename... Parameters>
struct VisaParameters<Result(Parameters...)> {
    using Types = std::tuple<Parameters...>;
};
template <typename Result, typename... Parameters>
struct VisaParameters<Result(Parameters..., ...)> {
    using Types = std::tuple<Parameters...>;
};

template <std::size_t index, typename Function>
using VisaParameter = std::tuple_element_t<index, typename VisaParameters<Function>::Types>;

// `data` as parameter `index` (counting from 0) of the VISA function `function`.
template <std::size_t index, typename Function>
VisaParameter<index, Function> visaArgument(Function& /*function*/, const void* data) {
    return static_cast<VisaParameter<index, Function>>(const_cast<void*>(data));
}

}  // namespace kprx4160
