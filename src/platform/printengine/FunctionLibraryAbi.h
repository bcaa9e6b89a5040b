// The plain C surface through which the report engine loads a library of report functions at
// run time. The engine owns this contract; a function library implements it and links nothing
// of the engine or of the program that drives the engine.
//
// A library exports the five functions declared below (C linkage, default visibility):
//   kvfn_library     what the library is: name, version and its methods in order
//   kvfn_create      a new instance, given the host's callbacks (message boxes)
//   kvfn_destroy     releases an instance
//   kvfn_invoke      calls method number n of an instance with its arguments
//   kvfn_can_unload  non-zero when no instance is alive and the library may be unloaded
#ifndef KV_FUNCTION_LIBRARY_ABI_H
#define KV_FUNCTION_LIBRARY_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KVFN_ABI_VERSION 1

// Value types of arguments and results.
enum KvFnType {
    KVFN_NULL = 0,     // no value
    KVFN_TEXT = 1,     // text: UTF-8 in `text`
    KVFN_INT16 = 2,    // 16-bit integer in `integer`
    KVFN_INT32 = 3,    // 32-bit integer in `integer`
    KVFN_BOOLEAN = 4,  // 0 or 1 in `integer`
    KVFN_DOUBLE = 5,   // floating point in `number`
    KVFN_CURRENCY = 6, // fixed point with four decimals: `integer` holds the value times 10000
    KVFN_DATE = 7      // date and time as text "yyyy-MM-dd HH:mm:ss" (local time) in `text`
};

typedef struct KvFnValue {
    int32_t type;     // a KvFnType
    int64_t integer;  // integer, Boolean and currency values
    double number;    // floating-point values
    const char* text; // text and date values, UTF-8, NUL-terminated
} KvFnValue;

typedef struct KvFnMethod {
    const char* name;          // the name a formula calls it by (compared without case)
    int32_t paramCount;        // number of parameters
    const int32_t* paramTypes; // paramCount KvFnType values
    const int32_t* paramByRef; // paramCount flags: non-zero where the method may write back
    int32_t resultType;        // KvFnType of the result
} KvFnMethod;

typedef struct KvFnLibraryInfo {
    int32_t abiVersion;  // KVFN_ABI_VERSION
    const char* name;    // the library's name, also the caption of its message boxes
    const char* version; // "major.minor"
    int32_t methodCount;
    const KvFnMethod* methods; // methodCount methods; a method's number is its position
} KvFnLibraryInfo;

// Message box styles a library may ask for (icon and buttons are the host's business to draw).
enum KvFnMessageStyle {
    KVFN_MESSAGE_PLAIN = 0,        // OK button, no icon
    KVFN_MESSAGE_INFORMATION = 64, // OK button, information icon
    KVFN_MESSAGE_CRITICAL = 16     // OK button, critical icon
};

typedef struct KvFnHost {
    void* context;
    // Shows a message box; may be null, in which case the library shows nothing.
    void (*message)(void* context, const char* caption, const char* text, int32_t style);
} KvFnHost;

// Results of kvfn_invoke.
enum KvFnStatus {
    KVFN_OK = 0,
    KVFN_NO_SUCH_METHOD = 1,
    KVFN_BAD_ARGUMENTS = 2 // wrong count, or a value that cannot be converted to the parameter type
};

typedef const KvFnLibraryInfo* (*KvFnLibraryProc)(void);
typedef void* (*KvFnCreateProc)(const KvFnHost* host);
typedef void (*KvFnDestroyProc)(void* instance);
// Arguments are converted to the parameter types by the caller. A method may write back a by-
// reference argument; text it writes back, and the text of the result, is owned by the instance
// and stays valid until the next call on that instance or its destruction.
typedef int32_t (*KvFnInvokeProc)(void* instance, int32_t method, KvFnValue* args, int32_t argCount,
                                  KvFnValue* result);
typedef int32_t (*KvFnCanUnloadProc)(void);

#ifdef __cplusplus
}
#endif

#endif
