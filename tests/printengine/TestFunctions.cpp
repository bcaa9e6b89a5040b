// A small report-function library for the engine's tests, built on the same C surface as the real
// one: Twice(number) -> number, Shout(text) -> text (and a message box), DayAfter(date) -> date,
// Money(currency) -> currency, Flip(Boolean) -> Boolean.
#include "platform/printengine/FunctionLibraryAbi.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
const int32_t numberParam[] = {KVFN_INT32};
const int32_t textParam[] = {KVFN_TEXT};
const int32_t dateParam[] = {KVFN_DATE};
const int32_t moneyParam[] = {KVFN_CURRENCY};
const int32_t boolParam[] = {KVFN_BOOLEAN};
// One flag for each parameter. Only Twice takes its argument by reference, which fits its
// write-back in kvfn_invoke.
const int32_t byValue[] = {0};
const int32_t byRef[] = {1};
// The position in this table is the method number: kvfn_invoke looks up the parameter type by it
// and switches on it, so the rows and the cases must keep the same order.
const KvFnMethod methods[] = {
    {"Twice", 1, numberParam, byRef, KVFN_INT32},   {"Shout", 1, textParam, byValue, KVFN_TEXT},
    {"DayAfter", 1, dateParam, byValue, KVFN_DATE}, {"Money", 1, moneyParam, byValue, KVFN_CURRENCY},
    {"Flip", 1, boolParam, byValue, KVFN_BOOLEAN},
};
// The 5 must match the number of rows in methods, as must the upper limit of 4 in kvfn_invoke.
const KvFnLibraryInfo info = {KVFN_ABI_VERSION, "TESTFN", "1.0", 5, methods};
// Instances created and not yet destroyed; kvfn_can_unload agrees only at zero.
int alive = 0;

struct Instance {
    KvFnHost host;
    // Owns the text that a result points to. The pointer holds until the next Shout or DayAfter on
    // this instance, or until it is destroyed.
    std::string text;
};
} // namespace

extern "C" {
__attribute__((visibility("default"))) const KvFnLibraryInfo* kvfn_library(void) {
    return &info;
}
__attribute__((visibility("default"))) void* kvfn_create(const KvFnHost* host) {
    ++alive;
    return new Instance{host ? *host : KvFnHost{nullptr, nullptr}, {}};
}
__attribute__((visibility("default"))) void kvfn_destroy(void* instance) {
    --alive;
    delete static_cast<Instance*>(instance);
}
__attribute__((visibility("default"))) int32_t kvfn_invoke(void* instance, int32_t method, KvFnValue* args,
                                                           int32_t argCount, KvFnValue* result) {
    auto* self = static_cast<Instance*>(instance);
    if (method < 0 || method > 4)
        return KVFN_NO_SUCH_METHOD;
    if (argCount != 1 || args[0].type != methods[method].paramTypes[0])
        return KVFN_BAD_ARGUMENTS;
    switch (method) {
    case 0: {
        // Read before the write-back below, so that 21 gives 42 and not twice 99.
        const int64_t value = args[0].integer;
        args[0].integer = 99; // a write-back, which the engine may ignore
        result->type = KVFN_INT32;
        result->integer = 2 * value;
        return KVFN_OK;
    }
    case 1: {
        self->text = args[0].text;
        // Without the cast, a byte above 127 could reach toupper as a negative number, for which
        // it is undefined.
        for (char& c : self->text)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (self->host.message)
            self->host.message(self->host.context, "TESTFN", self->text.c_str(), KVFN_MESSAGE_INFORMATION);
        result->type = KVFN_TEXT;
        result->text = self->text.c_str();
        return KVFN_OK;
    }
    case 2: {
        int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
        // All six numbers must be there; a date without its time is refused.
        if (std::sscanf(args[0].text, "%d-%d-%d %d:%d:%d", &y, &m, &d, &hh, &mm, &ss) != 6)
            return KVFN_BAD_ARGUMENTS;
        char buffer[32];
        // The time is dropped: "2024-03-05 10:20:30" becomes "2024-03-06 00:00:00".
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d 00:00:00", y, m, d + 1);
        self->text = buffer;
        result->type = KVFN_DATE;
        result->text = self->text.c_str();
        return KVFN_OK;
    }
    case 3:
        result->type = KVFN_CURRENCY;
        // A cent is 100 units, so 12.50 arrives as 125000 and leaves as 125100.
        result->integer = args[0].integer + 100; // one cent more
        return KVFN_OK;
    case 4:
        result->type = KVFN_BOOLEAN;
        result->integer = args[0].integer ? 0 : 1;
        return KVFN_OK;
    }
    return KVFN_NO_SUCH_METHOD;
}
__attribute__((visibility("default"))) int32_t kvfn_can_unload(void) {
    return alive == 0 ? 1 : 0;
}
}
