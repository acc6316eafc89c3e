#pragma once
// What the programme writer's start lists, results and lists build their rows from: the
// paragraphs of one cell, the heat filter of a query, and the column ends of a heat written in
// several columns. One place for each, so that a change of layout lands in every list alike.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace Frm9460::parts {

// The text in one run of `points` at `width` twips, in a paragraph of `style`.
std::string Para(std::string_view style, std::string_view text, double points, int width);

// The bib column: the number without its sign (a negative bib marks a lapsed registration), or an
// empty run for none.
std::string BibPara(const std::optional<int64_t>& bib, int width);

// A name or team: one paragraph in `style`, or with ruby != 0 the reading in small type above the
// text in `rubyStyle`.
std::string RubyParas(int ruby, std::string_view text, std::string_view kana, int width,
                      std::string_view style = "P05", std::string_view rubyStyle = "P05_10");

// The record cell: the record alone, or the record with the remark in small type under it.
std::string RecordParas(std::string_view text, std::string_view remark, int width);

// A record left empty shows the remark in its place (the remark line is then empty).
void RemarkForEmptyRecord(std::string& record, std::string& remark);

// "(" or ")" around the affiliation; an empty paragraph when the row names none.
std::string BracketPara(bool none, std::string_view bracket, int width);

// The prefecture, separator and affiliation cells, the prefecture first when kenFirst.
std::string KenTeamCells(bool kenFirst, const std::string& ken, const std::string& sep,
                         const std::string& team);

// The team joined with its prefecture ("team･ken", or "ken･team" when kenFirst); the prefecture
// alone for no team; the team alone when the prefecture is blank.
std::string JoinKenTeam(std::string team, const std::string& ken, bool kenFirst);

// The half-width form of an ASCII text that would take more than 68% of the width at `points`.
std::string NarrowIfLong(std::string text, double points, int width);

// A lane or trial order in brackets, right-aligned in two places: "[ 3]", "[12]", "[123]".
std::string Bracketed(const std::string& text);

// The caption paragraph of a heat or group (style P02).
std::string CaptionPara(std::string_view text);

// The items of a comma-separated list, empty items kept.
std::vector<std::string> SplitList(const std::string& text);

// Whether a heat list names heat 0: the overall entry 総合 of the print dialog's heat list,
// chosen by the operator.
bool OverallChosen(const std::string& heats);

// " AND [組] IN (?,...)" for the heats asked, "" for every heat; the heats bind from `first` on.
std::string HeatFilterSql(const std::vector<int64_t>& heats);
void BindHeats(ryvale::Statement& st, const std::vector<int64_t>& heats, int first);

// The column ends of a heat of `rows` rows before the page is looked at: one column for all, or
// with split the first column half of them.
void StartColumns(int b[8], int rows, bool split);

// The row numbers that end the columns of a heat after the first (b[0] set, b[3..7] = the rows):
// two columns on a page, the next pair on a following page of at most 55 rows a column.
void SpreadColumns(int b[8], double capacity);

}  // namespace Frm9460::parts
