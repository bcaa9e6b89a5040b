#pragma once

// Routines that prepare an open print job before it runs: record selection, report parameters,
// formulas, table locations and table log-on, for the main report and for every subreport placed
// in its sections. They keep no state and trap nothing: every failure is raised to the caller
// (the report driver), with ProgramError (9999) for tables, log-on, sections and subreports and
// EngineErrorBase + the engine's error code for selection, parameters and formulas.

#include "platform/printengine/PrintEngine.h"

#include <QString>

using platform::printengine::PrintEngine;

// Selection, parameter and formula failures raise this number plus the engine's error code.
inline constexpr long EngineErrorBase = -2147216504L;
// A 16-bit value out of range.
inline constexpr long OverflowErrorNumber = 6;

// The section code of an area section: type * 1000 + (group mod 25) + (section mod 40) * 25, in
// 16-bit arithmetic (a result out of range raises the overflow error).
short MakeSectionCode(long sectionType, short groupN, short sectionN);

// The engine's own words for the last failure of a job (the report, formula, table or file and
// what is wrong), after a line break, to follow the code in a message; "" when it has none.
QString EngineFault(PrintEngine& engine, int printJob);

// Sets the record selection and has the engine test it.
void SetSelectionFormula(PrintEngine& engine, int printJob, const QString& formula);

// Gives one report parameter (found by name, without case) its current value. A report without
// parameters is left alone; a missing one raises unless ignoreMissing.
void SetReportParameter(PrintEngine& engine, int printJob, const QString& name, long valueType,
                        const QString& value, bool ignoreMissing, bool useDefault);

// Replaces a formula's text (line breaks converted), tests it and, when the engine finds it
// invalid, puts back the previous text (or errorText with useErrorText).
void SetReportFormula(PrintEngine& engine, int printJob, const QString& name, const QString& text,
                      bool ignoreSetFailure, bool useErrorText, const QString& errorText,
                      bool raiseOnInvalid);
bool CheckReportFormula(PrintEngine& engine, int printJob, const QString& name);
// Trims the text and turns each CR LF into `" & CHR(13) & "`, for a text the caller wraps in quotes.
QString FormulaLineBreaks(const QString& text);
// A text as a string literal of the formula language: in `quote` (double quotes unless given),
// that quote doubled inside, so the text can never end the literal early.
QString FormulaStringLiteral(const QString& text, QChar quote = u'"');

// Reads a table's location; folder and fileName receive its two parts when it splits.
void GetTableLocation(PrintEngine& engine, int printJob, int table, QString* location = nullptr,
                      QString* folder = nullptr, QString* fileName = nullptr);
void SetTableLocation(PrintEngine& engine, int printJob, int table, const QString& location);
// With full, every table takes `location`; otherwise `location` is a folder that each table's own
// file name is put into.
void SetAllTableLocations(PrintEngine& engine, int printJob, const QString& location, bool full);
void SetSubreportTableLocations(PrintEngine& engine, int printJob, const QString& location, bool full);
void RelocateSubreportTables(PrintEngine& engine, int printJob, short subreportN, long sectionType,
                             short groupN, short sectionN, const QString& location, bool full);
// Opens one subreport of a section; its job comes back in subreportJob.
void OpenSectionSubreport(PrintEngine& engine, int printJob, long sectionType, short sectionN, short groupN,
                          short subreportN, int& subreportJob);

void LogOnTable(PrintEngine& engine, int printJob, const QString& server, const QString& database,
                const QString& user, const QString& password);
void LogOnSubreportTables(PrintEngine& engine, int printJob, const QString& server, const QString& database,
                          const QString& user, const QString& password);

short GetSubreportCount(PrintEngine& engine, int printJob, long sectionType, short groupN, short sectionN);
short GetGroupCount(PrintEngine& engine, int printJob);
// Sections of one area that answer, counted from 0 and never more than 39.
short GetSectionCount(PrintEngine& engine, int printJob, long sectionType, short groupN);
