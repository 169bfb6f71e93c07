// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "function_family.h"

namespace {

// Turns a measurement function number into the set of driver calls that serve its range, aperture,
// NPLC, range delay and resolution. Each constant binds one group of driver functions, and
// functionFamily picks one of them through kFamilies after checking the number. The initialisers
// are positional, so each must follow the field order of FunctionFamily; swapping the aperture and
// NPLC entries would still compile, because their types are the same. The returned pointer refers
// to a constant with static lifetime, so a caller may keep it and must not free it.
constexpr FunctionFamily kResistance{
    RX_NAMED_CALL(kprx4160_resRang),          RX_NAMED_CALL(kprx4160_resRang_Q),
    RX_NAMED_CALL(kprx4160_resAper),          RX_NAMED_CALL(kprx4160_resAper_Q),
    RX_NAMED_CALL(kprx4160_resNplc),          RX_NAMED_CALL(kprx4160_resNplc_Q),
    RX_NAMED_CALL(kprx4160_resRangDelAuto_Q), RX_NAMED_CALL(kprx4160_resRes_Q),
};
constexpr FunctionFamily kVoltAc{
    RX_NAMED_CALL(kprx4160_voltAcRang),          RX_NAMED_CALL(kprx4160_voltAcRang_Q),
    RX_NAMED_CALL(kprx4160_voltAcAper),          RX_NAMED_CALL(kprx4160_voltAcAper_Q),
    RX_NAMED_CALL(kprx4160_voltAcNplc),          RX_NAMED_CALL(kprx4160_voltAcNplc_Q),
    RX_NAMED_CALL(kprx4160_voltAcRangDelAuto_Q), RX_NAMED_CALL(kprx4160_voltAcRes_Q),
};
constexpr FunctionFamily kVoltDc{
    RX_NAMED_CALL(kprx4160_voltDcRang),          RX_NAMED_CALL(kprx4160_voltDcRang_Q),
    RX_NAMED_CALL(kprx4160_voltDcAper),          RX_NAMED_CALL(kprx4160_voltDcAper_Q),
    RX_NAMED_CALL(kprx4160_voltDcNplc),          RX_NAMED_CALL(kprx4160_voltDcNplc_Q),
    RX_NAMED_CALL(kprx4160_voltDcRangDelAuto_Q), RX_NAMED_CALL(kprx4160_voltDcRes_Q),
};
constexpr FunctionFamily kCurrAc{
    RX_NAMED_CALL(kprx4160_currAcRang),          RX_NAMED_CALL(kprx4160_currAcRang_Q),
    RX_NAMED_CALL(kprx4160_currAcAper),          RX_NAMED_CALL(kprx4160_currAcAper_Q),
    RX_NAMED_CALL(kprx4160_currAcNplc),          RX_NAMED_CALL(kprx4160_currAcNplc_Q),
    RX_NAMED_CALL(kprx4160_currAcRangDelAuto_Q), RX_NAMED_CALL(kprx4160_currAcRes_Q),
};
constexpr FunctionFamily kCurrDc{
    RX_NAMED_CALL(kprx4160_currDcRang),          RX_NAMED_CALL(kprx4160_currDcRang_Q),
    RX_NAMED_CALL(kprx4160_currDcAper),          RX_NAMED_CALL(kprx4160_currDcAper_Q),
    RX_NAMED_CALL(kprx4160_currDcNplc),          RX_NAMED_CALL(kprx4160_currDcNplc_Q),
    RX_NAMED_CALL(kprx4160_currDcRangDelAuto_Q), RX_NAMED_CALL(kprx4160_currDcRes_Q),
};

// Indexed by the measurement function.
constexpr const FunctionFamily* kFamilies[] = {&kResistance, &kResistance, &kVoltAc,
                                               &kVoltDc,     &kCurrAc,     &kCurrDc};

}  // namespace

const FunctionFamily* functionFamily(ViInt16 function) {
    // The check has to come before the lookup, since kFamilies has six entries and no guard of its
    // own; a wider driver range needs a new entry there.
    if (function < kprx4160_FUNC_MIN || function > kprx4160_FUNC_MAX) return nullptr;
    // The number is used as the index without an offset: 0 and 1 both give kResistance, 4 gives
    // kCurrAc.
    return kFamilies[function];
}
