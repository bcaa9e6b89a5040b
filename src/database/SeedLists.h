#pragma once

#include <variant>
#include <vector>

// The built-in rows the build writes: the code lists of CodeTable (with the medical-history
// check-lists) and the blank-documents list. Kept as data; SeedData.cpp writes them.
namespace seeds {

// What a seed procedure does after a row that the database refuses as already there.
enum class Rule {
    Stop, // the list counts as present: the rows after it are not tried in this run
    Skip, // the next row is tried, so a missing row comes back
};

// How a code row is written: by the plain insert, or through AddMHCode, which also gives every
// person already in People a "No" answer for it.
enum class Write { Plain, AddMHCode };

struct Code {
    const char* code;
    const char* description = nullptr; // nullptr: the same text as the code
    Write write = Write::Plain;
};

// The rows of one list (CodeTable.SystemType), in the order written.
struct List {
    const char* systemType;
    std::vector<Code> codes;
};

// One seed procedure: its name (used in the error chain), its rule, and the lists it writes in order.
struct Procedure {
    const char* name;
    Rule rule;
    std::vector<List> lists;
};

// Procedures run one after the other by a procedure of their own (the check-lists' dispatcher).
struct Group {
    const char* name;
    std::vector<Procedure> procedures;
};

using Step = std::variant<Procedure, Group>;

// The steps of AddCodeTableData, in order.
const std::vector<Step>& CodeTableDataSteps();
// The lists Ethnic and Religion, written separately by the build.
const Procedure& EthnicReligion();
// The twenty medical-history check-lists, and the list that names their sections.
const Group& MedicalHistoryLists();
const Procedure& MedicalHistoryCategories();

// One document of the blank-documents library.
struct Document {
    const char* category;
    const char* title;
    const char* description;
    const char* description2 = nullptr; // nullptr: none (the column stays empty)
};

// In the order written. The last row repeats the category and title of the first one, so the
// database refuses it.
const std::vector<Document>& BlankDocuments();

} // namespace seeds
