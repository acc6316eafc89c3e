// Writes the Excel templates beside the executable: "Excel雛型.xlsx" (result lists, record, wind,
// order, time-table and track wind sheets, the record application form) and the field input
// workbooks "フィールド入力1.xlsx" (vertical jumps) and "フィールド入力2.xlsx" (horizontal jumps
// and throws). The sheets, names, markers and cells the program uses are checked by
// tests/output/excel_template_lint_test.cpp; everything else here is the look of the forms.
//
//   make_workbooks OUTPUT_FOLDER

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "workbook_author.h"

using author::Book;
using author::Border;
using author::ColName;
using author::SheetAuthor;
using author::Style;

namespace {

const Border kBox{"thin", "thin", "thin", "thin"};

Style S(double size, const char* align = "", bool bold = false) {
  Style s;
  s.font.size = size;
  s.font.bold = bold;
  s.h_align = align;
  return s;
}

Style With(Style s, Border b) {
  s.border = b;
  return s;
}

Style Fill(Style s) {
  s.fill = "FFE8E8E8";
  return s;
}

Style Shrink(Style s) {
  s.shrink = true;
  return s;
}

Style Wrap(Style s) {
  s.wrap = true;
  return s;
}

Style Format(Style s, const char* code) {
  s.number_format = code;
  return s;
}

std::string Ref(int row, int col) { return ColName(col) + std::to_string(row); }
std::string Span(int r1, int c1, int r2, int c2) { return Ref(r1, c1) + ":" + Ref(r2, c2); }
std::string Abs(int row, int col) { return "$" + ColName(col) + "$" + std::to_string(row); }
std::string AbsSpan(int r1, int c1, int r2, int c2) { return Abs(r1, c1) + ":" + Abs(r2, c2); }

// ---- result lists -------------------------------------------------------------------------------

// The head of a list sheet (rows 1 to 8) up to `last` column; names local to sheet `index`.
void ListHead(Book& book, SheetAuthor& s, int index, int last, bool eight) {
  const Style label = S(8, "left");
  const Style value = Shrink(S(11, "left", true));
  s.Merge(Span(1, 3, 1, last), S(16, "center", true));
  s.Text("C1", "記録一覧表", S(16, "center", true));
  s.Text("C2", "競技会", label);
  s.Merge("E2:T2", value);
  s.Merge("V2:X2", label);
  s.Text("V2", "大会コード", label);
  s.Merge("Y2:AB2", S(10, "left"));
  s.Text("C3", "主催", label);
  s.Merge("E3:T3", Shrink(S(10, "left")));
  s.Merge("V3:X3", label);
  s.Text("V3", "陸協", label);
  s.Merge("Y3:AB3", Shrink(S(10, "left")));
  s.Merge("AC3:AE3", S(10, "left"));
  s.Text("C4", "競技場", label);
  s.Merge("E4:T4", Shrink(S(10, "left")));
  s.Merge("V4:X4", label);
  s.Text("V4", "競技場コード", label);
  s.Merge("Y4:AB4", S(10, "left"));
  for (int i = 0; i < 3; ++i) {
    const int r = 5 + i;
    s.Merge(Span(r, 22, r, 24), S(9, "right"));
    s.Merge(Span(r, 25, r, 31), With(S(10, "left"), Border{"", "", "", "thin"}));
  }
  const Style head = Fill(With(S(8, "center"), kBox));
  s.Text("A8", "区分", head);
  s.Text("B8", "下線", head);
  const char* heading4[] = {"日付", "部門", "ラウンド", "組", "風"};
  const char* heading8[] = {"日付", "部門", "ラウンド", "組・風"};
  const int head_cells = eight ? 4 : 5;
  for (int i = 0; i < head_cells; ++i) {
    s.Text(Ref(8, 3 + i), eight ? heading8[i] : heading4[i], head);
  }
  const char* block4[] = {"順", "No.", "氏名", "学年", "所属／県", "記録／風"};
  const char* block8[] = {"順", "氏名／所属", "学年", "記録／風"};
  const int width = eight ? 4 : 6;
  for (int b = 0; b < (eight ? 8 : 4); ++b) {
    for (int k = 0; k < width; ++k) {
      s.Text(Ref(8, 3 + head_cells + b * width + k), eight ? block8[k] : block4[k], head);
    }
  }
  s.Height(1, 1, 24);
  s.Height(2, 7, 14);
  s.Height(8, 8, 16);
  s.print_titles = "$1:$8";
  s.landscape = true;
  s.zoom = 85;
  const struct {
    const char* name;
    const char* ref;
  } names[] = {{"タイトル", "$C$1"},  {"競技会名", "$E$2"},     {"競技会コード", "$Y$2"},
               {"主催団体", "$E$3"},  {"陸協名", "$Y$3"},       {"陸協コード", "$AC$3"},
               {"競技場名", "$E$4"},  {"競技場コード", "$Y$4"}, {"署名名称1", "$V$5"},
               {"署名1", "$Y$5"},     {"署名名称2", "$V$6"},    {"署名2", "$Y$6"},
               {"署名名称3", "$V$7"}, {"署名3", "$Y$7"}};
  for (const auto& n : names) book.Name(n.name, index, index, n.ref);
}

void ListWidths(SheetAuthor& s, bool eight) {
  s.Width(1, 2, 7);
  s.Width(3, 3, 5.5);
  s.Width(4, 4, 9);
  s.Width(5, 5, 6.5);
  if (eight) {
    s.Width(6, 6, 5);
    for (int b = 0; b < 8; ++b) {
      const int c = 7 + b * 4;
      s.Width(c, c, 3);
      s.Width(c + 1, c + 1, 13);
      s.Width(c + 2, c + 2, 3);
      s.Width(c + 3, c + 3, 8);
    }
  } else {
    s.Width(6, 6, 3);
    s.Width(7, 7, 5);
    for (int b = 0; b < 4; ++b) {
      const int c = 8 + b * 6;
      s.Width(c, c, 3.5);
      s.Width(c + 1, c + 1, 4.5);
      s.Width(c + 2, c + 2, 11);
      s.Width(c + 3, c + 3, 3);
      s.Width(c + 4, c + 4, 11);
      s.Width(c + 5, c + 5, 8);
    }
  }
}

void ListSheet(Book& book, const char* name, int index, bool eight) {
  SheetAuthor& s = book.AddSheet(name);
  ListWidths(s, eight);
  s.DefaultHeight(13);
  const int last = eight ? 38 : 31;
  ListHead(book, s, index, last, eight);
  (void)last;
  // One printed page holds the head and 50 (4 columns) or 60 (8 columns) list rows.
  s.fit_width = true;
}

// The formats sheet: "個人種目" (a top and a bottom line) and "リレー種目" (a relay block).
void FormatSheet(Book& book, const char* name, int index, bool eight) {
  SheetAuthor& s = book.AddSheet(name);
  ListWidths(s, eight);
  const int last = eight ? 38 : 31;
  const Border left{"thin", "", "", ""};
  const Border hair_bottom{"", "", "", "hair"};
  const Border left_hair{"thin", "", "", "hair"};
  const Style mark = S(7, "left");
  auto at = [&](int row, int col, const Style& st) { s.Format(Ref(row, col), st); };
  auto line = [&](int row, bool bottom) {
    at(row, 1, mark);
    at(row, 2, mark);
    for (int c = 3; c <= last; ++c) at(row, c, With(S(9, "left"), bottom ? hair_bottom : Border{}));
    at(row, 3, With(S(8, "left"), bottom ? left_hair : left));
  };
  // Heading cells of the top line and the bottom line.
  // `ends` says whether the bottom line is the unit's last (it then gets the hair line).
  auto heading = [&](int top, int bottom, bool ends) {
    const Border b = ends ? hair_bottom : Border{};
    at(top, 4, Shrink(S(9, "left", true)));
    at(top, 5, Shrink(S(9, "left")));
    if (bottom) {
      at(bottom, 4, With(Shrink(S(9, "left")), b));
      at(bottom, 5, With(Shrink(S(8, "left")), b));
    }
    if (eight) {
      at(top, 6, S(9, "center"));
      if (bottom) at(bottom, 6, With(S(8, "right"), b));
    } else {
      at(top, 6, S(9, "center"));
      at(top, 7, S(8, "right"));
    }
  };
  const int first = eight ? 7 : 8;
  const int width = eight ? 4 : 6;
  const int blocks = eight ? 8 : 4;
  auto block_style = [&](int row, int k, const Style& st) {
    for (int b = 0; b < blocks; ++b) {
      Style x = st;
      if (k == 0) x.border.left = "thin";
      at(row, first + b * width + k, x);
    }
  };
  // 個人種目
  line(1, false);
  line(2, true);
  heading(1, 2, true);
  Style hb = With(S(9, "left"), hair_bottom);
  if (eight) {
    block_style(1, 0, S(9, "right"));
    block_style(1, 1, Shrink(S(10, "left")));
    block_style(1, 2, S(8, "center"));
    block_style(1, 3, Shrink(S(10, "right")));
    block_style(2, 0, hb);
    block_style(2, 1, With(Shrink(S(8, "left")), hair_bottom));
    block_style(2, 2, hb);
    block_style(2, 3, With(Shrink(S(8, "right")), hair_bottom));
  } else {
    block_style(1, 0, S(9, "right"));
    block_style(1, 1, S(8, "right"));
    block_style(1, 2, Shrink(S(10, "left")));
    block_style(1, 3, S(8, "center"));
    block_style(1, 4, Shrink(S(9, "left")));
    block_style(1, 5, Shrink(S(10, "right")));
    for (int k = 0; k < 4; ++k) block_style(2, k, hb);
    block_style(2, 4, With(Shrink(S(8, "left")), hair_bottom));
    block_style(2, 5, With(Shrink(S(8, "right")), hair_bottom));
  }
  // リレー種目
  const int rows = eight ? 5 : 4;
  for (int i = 0; i < rows; ++i) line(4 + i, i == rows - 1);
  heading(4, 5, false);
  if (eight) {
    block_style(4, 0, S(9, "right"));
    block_style(4, 1, Shrink(S(10, "left", true)));
    block_style(4, 2, S(8, "center"));
    block_style(4, 3, Shrink(S(10, "right")));
    for (int i = 1; i < rows; ++i) {
      const bool last_line = i == rows - 1;
      block_style(4 + i, 0, last_line ? hb : S(9, "left"));
      block_style(4 + i, 1, With(Shrink(S(9, "left")), last_line ? hair_bottom : Border{}));
      block_style(4 + i, 2, With(S(8, "center"), last_line ? hair_bottom : Border{}));
      block_style(4 + i, 3, With(Shrink(S(8, "right")), last_line ? hair_bottom : Border{}));
    }
  } else {
    for (int i = 0; i < rows; ++i) {
      const bool last_line = i == rows - 1;
      const Border b = last_line ? hair_bottom : Border{};
      block_style(4 + i, 0, With(S(9, "right"), b));
      block_style(4 + i, 1, With(S(8, "right"), b));
      block_style(4 + i, 2, With(Shrink(S(9, "left")), b));
      block_style(4 + i, 3, With(S(8, "center"), b));
      block_style(4 + i, 4, With(Shrink(S(i == 1 ? 10 : 8, "left", i == 1)), b));
      block_style(4 + i, 5, With(Shrink(S(i == 1 ? 10 : 8, "right")), b));
    }
  }
  book.Name("個人種目", index, index, AbsSpan(1, 1, 2, last));
  book.Name("リレー種目", index, index, AbsSpan(4, 1, 3 + rows, last));
}

// ---- field record sheets ------------------------------------------------------------------------

struct Column {
  const char* heading;
  double width;
};

// Head rows 1 to 8 of a record sheet whose last column is `last`; names local to sheet `index`.
void RecordHead(Book& book, SheetAuthor& s, int index, int last) {
  const Style label = S(8, "right");
  s.Merge(Span(1, 1, 1, last - 6), Shrink(S(14, "left", true)));
  s.Merge(Span(1, last - 5, 1, last - 4), label);
  s.Text(Ref(1, last - 5), "大会コード", label);
  s.Merge(Span(1, last - 3, 1, last), S(10, "left"));
  s.Merge(Span(2, 1, 2, last - 6), Shrink(S(10, "left")));
  s.Merge(Span(2, last - 5, 2, last - 4), label);
  s.Text(Ref(2, last - 5), "陸協", label);
  s.Merge(Span(2, last - 3, 2, last - 1), Shrink(S(10, "left")));
  s.Text(Ref(2, last), "", S(10, "left"));
  s.Merge(Span(3, 1, 3, last - 6), Shrink(S(10, "left")));
  s.Merge(Span(3, last - 5, 3, last - 4), label);
  s.Text(Ref(3, last - 5), "競技場コード", label);
  s.Merge(Span(3, last - 3, 3, last), S(10, "left"));
  s.Merge(Span(4, 1, 4, last), S(16, "center", true));
  s.Text("A4", "記録表", S(16, "center", true));
  s.Merge(Span(5, 1, 5, last), S(11, "center"));
  s.Text("A5", "   月   日(   曜)  開始時刻        終了時刻", S(11, "center"));
  s.Merge(Span(6, last - 7, 6, last - 6), S(9, "right"));
  s.Text(Ref(6, last - 7), "審判長", S(9, "right"));
  s.Merge(Span(6, last - 5, 6, last - 4), With(S(9, "left"), Border{"", "", "", "thin"}));
  s.Merge(Span(6, last - 3, 6, last - 2), S(9, "right"));
  s.Text(Ref(6, last - 3), "記録員", S(9, "right"));
  s.Merge(Span(6, last - 1, 6, last), With(S(9, "left"), Border{"", "", "", "thin"}));
  s.Height(1, 1, 20);
  s.Height(4, 4, 24);
  s.Height(5, 5, 18);
  s.Height(6, 6, 18);
  s.Height(7, 8, 15);
  s.print_titles = "$1:$8";
  const struct {
    const char* name;
    int row, col;
  } names[] = {{"競技会名", 1, 1},
               {"競技会コード", 1, last - 3},
               {"主催団体", 2, 1},
               {"陸協名", 2, last - 3},
               {"陸協コード", 2, last},
               {"競技場名", 3, 1},
               {"競技場コード", 3, last - 3},
               {"種目名", 4, 1},
               {"日付時刻", 5, 1}};
  for (const auto& n : names) book.Name(n.name, index, index, Abs(n.row, n.col));
}

// Trial columns from `c` with headings over rows 7 and 8 and cells in rows 9 to 33: a 記録 and a
// 風 column each when `wind`, else one column headed in `single`. The column after them.
int TrialColumns(SheetAuthor& s, int c, const std::vector<Column>& trials, bool wind,
                 const Style& single) {
  const Style head = Fill(With(S(8, "center"), kBox));
  const Style cell = With(S(9, "center"), kBox);
  const int span = wind ? 2 : 1;
  for (const Column& t : trials) {
    if (wind) {
      s.Merge(Span(7, c, 7, c + 1), head);
      s.Text(Ref(7, c), t.heading, head);
      s.Text(Ref(8, c), "記録", head);
      s.Text(Ref(8, c + 1), "風", head);
      s.Width(c, c, t.width);
      s.Width(c + 1, c + 1, 4);
    } else {
      s.Merge(Span(7, c, 8, c), single);
      s.Text(Ref(7, c), t.heading, single);
      s.Width(c, c, t.width);
    }
    for (int r = 9; r <= 33; ++r) {
      for (int k = 0; k < span; ++k) s.Format(Ref(r, c + k), cell);
    }
    c += span;
  }
  return c;
}

// The slot columns of one block starting at `col`: headings over rows 7 and 8, rows 9 to 33.
// `name_cols` is 2 when the name spans two columns (merged per row).
int RecordBlock(SheetAuthor& s, int col, int name_cols, const std::vector<Column>& trials,
                bool wind) {
  const Style head = Fill(With(S(8, "center"), kBox));
  const Style cell = With(S(9, "center"), kBox);
  auto head2 = [&](int c1, int c2, const char* text) {
    s.Merge(Span(7, c1, 8, c2), Wrap(head));
    s.Text(Ref(7, c1), text, Wrap(head));
  };
  head2(col, col, "試技順");
  s.Width(col, col, 4);
  head2(col + 1, col + 1, "ナンバー");
  s.Width(col + 1, col + 1, 5);
  const int name = col + 2;
  head2(name, name + name_cols - 1, "氏　名");
  s.Width(name, name, 12);
  if (name_cols == 2) s.Width(name + 1, name + 1, 3);
  const int grade = name + name_cols;
  head2(grade, grade, "学年");
  s.Width(grade, grade, 4);
  const int team = grade + 1;
  head2(team, team, "所属／都道府県");
  s.Width(team, team, 13);
  for (int r = 9; r <= 33; ++r) {
    s.Format(Ref(r, col), cell);
    s.Format(Ref(r, col + 1), cell);
    if (name_cols == 2) {
      s.Merge(Span(r, name, r, name + 1), Shrink(With(S(10, "left"), kBox)));
    } else {
      s.Format(Ref(r, name), Shrink(With(S(10, "left"), kBox)));
    }
    s.Format(Ref(r, grade), cell);
    s.Format(Ref(r, team), Shrink(Wrap(With(S(8, "left"), kBox))));
  }
  return TrialColumns(s, team + 1, trials, wind, Wrap(head));
}

void RecordSheet(Book& book, int kind, int index) {
  SheetAuthor& s = book.AddSheet("記録用紙" + std::to_string(kind));
  s.DefaultHeight(13.5);
  s.Height(9, 33, 24);
  const Style head = Fill(With(S(8, "center"), kBox));
  const Style cell = With(S(9, "center"), kBox);
  int last = 0;
  auto tail = [&](int c, std::initializer_list<Column> cols) {
    for (const Column& t : cols) {
      s.Merge(Span(7, c, 8, c), Wrap(head));
      s.Text(Ref(7, c), t.heading, Wrap(head));
      s.Width(c, c, t.width);
      for (int r = 9; r <= 33; ++r) s.Format(Ref(r, c), cell);
      ++c;
    }
    return c - 1;
  };
  if (kind == 1) {
    s.Width(1, 1, 2);
    // The bar heights are written into row 8 over the verdict columns.
    int c = RecordBlock(s, 2, 2, {}, false);
    s.Merge(Span(7, c, 7, c + 19), head);
    s.Text(Ref(7, c), "試　技　（高さ）", head);
    for (int k = 0; k < 20; ++k) {
      s.Text(Ref(8, c + k), "", head);
      s.Width(c + k, c + k, 3.6);
      for (int r = 9; r <= 33; ++r) s.Format(Ref(r, c + k), cell);
    }
    last = tail(c + 20, {{"記録", 7}, {"順位", 4}, {"備考", 8}});
  } else if (kind == 2 || kind == 3) {
    const bool wind = kind == 2;
    int c = RecordBlock(s, 1, 2, {{"1回目", 5.5}, {"2回目", 5.5}, {"3回目", 5.5}}, wind);
    c = tail(c, {{"順位", 4}}) + 1;
    c = TrialColumns(s, c, {{"4回目", 5.5}, {"5回目", 5.5}, {"6回目", 5.5}, {"最高記録", 6.5}},
                     wind, head);
    last = tail(c, {{"順位", 4}, {"備考", 8}});
  } else {
    const bool wind = kind == 4;
    std::vector<Column> trials{{"1回目", 5.5}, {"2回目", 5.5}, {"3回目", 5.5}};
    int c = RecordBlock(s, 1, 1, trials, wind);
    c = tail(c, {{"記録", 6}, {"順位", 3.5}}) + 1;
    for (; c < 16; ++c) s.Width(c, c, 1);  // the right block starts in column P
    c = RecordBlock(s, 16, 1, trials, wind);
    last = tail(c, {{"記録", 6}, {"順位", 3.5}});
  }
  RecordHead(book, s, index, last);
  s.fit_width = true;
}

// ---- field wind sheet ---------------------------------------------------------------------------

void WindSheet(Book& book, int index) {
  SheetAuthor& s = book.AddSheet("風力用紙");
  s.DefaultHeight(13.5);
  s.Height(8, 32, 18);
  s.Height(2, 2, 22);
  s.Merge("A1:M1", Shrink(S(11, "left")));
  s.Merge("A2:M2", Shrink(S(14, "left", true)));
  s.Text("A2", "風向風速記録表", S(14, "left", true));
  s.Merge("A3:M3", S(11, "left"));
  s.Text("A3", "　　　　　年   　　月   　　日", S(11, "left"));
  book.Name("競技会名", index, index, "$A$1");
  book.Name("種目名", index, index, "$A$2");
  book.Name("日付", index, index, "$A$3");
  const Style head = Fill(With(S(8, "center"), kBox));
  const Style cell = With(S(9, "center"), kBox);
  const int starts[] = {1, 7, 14, 20, 25, 31};
  const int ends[] = {6, 13, 19, 24, 30, 36};
  for (int b = 0; b < 6; ++b) {
    const int c = starts[b];
    const char* heads[] = {"試技順", "ナンバー", "1回目", "2回目", "3回目"};
    for (int k = 0; k < 5; ++k) {
      s.Text(Ref(7, c + k), heads[k], head);
      for (int r = 8; r <= 32; ++r) s.Format(Ref(r, c + k), cell);
    }
    s.Merge(Span(6, c + 2, 6, c + 4), head);
    s.Text(Ref(6, c + 2), "風速 (m/s)", head);
    s.Width(c, c, 4);
    s.Width(c + 1, c + 1, 5);
    s.Width(c + 2, c + 4, 4.5);
    if (ends[b] > c + 4) s.Width(c + 5, ends[b], 1.2);
  }
  // Trials 4 to 6 of the best eight, after the blocks.
  s.Width(37, 37, 1.2);
  s.Merge("AL6:AP6", head);
  s.Text("AL6", "4～6回目（上位8名）", head);
  const char* heads[] = {"順", "ナンバー", "4回目", "5回目", "6回目"};
  for (int k = 0; k < 5; ++k) {
    s.Text(Ref(7, 38 + k), heads[k], head);
    for (int r = 8; r <= 15; ++r) s.Format(Ref(r, 38 + k), cell);
  }
  s.Width(38, 38, 4);
  s.Width(39, 39, 5);
  s.Width(40, 42, 4.5);
  s.fit_width = true;
}

// ---- relay order sheet --------------------------------------------------------------------------

void OrderSheet(Book& book) {
  SheetAuthor& s = book.AddSheet("オーダー用紙");
  s.DefaultHeight(21);
  const Border b_box = kBox;
  for (int side = 0; side < 2; ++side) {
    const int o = side * 12;  // right forms are 12 columns on
    s.Width(1 + o, 1 + o, 1.5);
    s.Width(2 + o, 2 + o, 7);
    s.Width(3 + o, 3 + o, 16);
    s.Width(4 + o, 4 + o, 4.5);
    s.Width(5 + o, 5 + o, 4.5);
    s.Width(6 + o, 6 + o, 7);
    s.Width(7 + o, 12 + o, 0.6);
    for (int t : {0, 17}) {
      s.Height(t + 1, t + 1, 10);
      const Style label = With(S(8, "center"), b_box);
      s.Text(Ref(t + 2, 2 + o), "種目", Fill(label));
      s.Merge(Span(t + 2, 3 + o, t + 2, 6 + o), Shrink(With(S(10, "left", true), b_box)));
      s.Text(Ref(t + 3, 2 + o), "チーム", Fill(label));
      s.Merge(Span(t + 3, 3 + o, t + 3, 6 + o), Shrink(With(S(12, "left", true), b_box)));
      const char* heads[] = {"ナンバー", "氏　名", "学年", "走順", "組"};
      for (int k = 0; k < 5; ++k) s.Text(Ref(t + 4, 2 + o + k), heads[k], Fill(label));
      for (int n = 1; n <= 8; ++n) {
        const int r = t + 4 + n;
        s.Format(Ref(r, 2 + o), With(S(10, "center"), b_box));
        s.Format(Ref(r, 3 + o), Shrink(With(S(11, "left"), b_box)));
        s.Format(Ref(r, 4 + o), With(S(9, "center"), b_box));
        s.Format(Ref(r, 5 + o), With(S(12, "center"), b_box));
      }
      s.Format(Ref(t + 5, 6 + o), With(S(11, "center", true), b_box));
      s.Text(Ref(t + 6, 6 + o), "レーン", Fill(label));
      s.Format(Ref(t + 7, 6 + o), With(S(11, "center", true), b_box));
      for (int k = 1; k <= 4; ++k) {
        const int r = t + 12 + k;
        if (k < 4) {
          s.Merge(Span(r, 2 + o, r, 6 + o), Shrink(S(9, "left")));
        } else {
          // The signature line.
          s.Format(Ref(r, 2 + o), With(S(10, "left"), Border{"", "", "", "thin"}));
          s.Format(Ref(r, 3 + o), With(S(10, "left"), Border{"", "", "", "thin"}));
          s.Text(Ref(r, 4 + o), "印", S(9, "center"));
        }
      }
    }
  }
  s.fit_width = true;
}

// ---- time table ---------------------------------------------------------------------------------

void TimeTableSheet(Book& book) {
  SheetAuthor& s = book.AddSheet("タイムテーブル1");
  const double widths[] = {4, 12, 13, 8, 9, 5, 10, 7, 7};
  for (int c = 1; c <= 9; ++c) s.Width(c, c, widths[c - 1]);
  s.DefaultHeight(16);
  s.Merge("A1:I1", S(16, "center", true));
  s.Text("A1", "競技日程　<日付>", S(16, "center", true));
  s.Height(1, 1, 26);
  const Style section = With(S(12, "left", true), Border{"", "", "", "medium"});
  const Style head = Fill(With(S(9, "center"), kBox));
  const Style cell = With(S(10, "left"), kBox);
  const Style centre = With(S(10, "center"), kBox);
  const Style right = With(S(10, "right"), kBox);
  s.Merge("A3:I3", section);
  s.Text("A3", "<トラック>", section);
  const char* heads[] = {"No.",  "部門",     "種目",     "規格",    "ラウンド",
                         "組数", "進出条件", "開始時刻", "招集時刻"};
  for (int c = 1; c <= 9; ++c) s.Text(Ref(4, c), heads[c - 1], head);
  s.Text("A5", "<D1><順序番号>", centre);
  s.Text("B5", "<部門>", Shrink(cell));
  s.Text("C5", "<種目>", Shrink(cell));
  s.Text("D5", "<規格>", Shrink(cell));
  s.Text("E5", "<ラウンド>", Shrink(cell));
  s.Text("F5", "<組数>", centre);
  s.Text("G5", "<進出条件>", Shrink(centre));
  s.Text("H5", "<開始時刻>", right);
  s.Text("I5", "<招集時刻>", right);
  s.Merge("A7:I7", section);
  s.Text("A7", "<フィールド>", section);
  const char* fheads[] = {"No.", "部門", "種目",     "規格",    "ラウンド",
                          "",    "",     "開始時刻", "招集時刻"};
  for (int c = 1; c <= 9; ++c) s.Text(Ref(8, c), fheads[c - 1], head);
  s.Text("A9", "<D2><順序番号>", centre);
  s.Text("B9", "<部門>", Shrink(cell));
  s.Text("C9", "<種目>", Shrink(cell));
  s.Text("D9", "<規格>", Shrink(cell));
  s.Text("E9", "<ラウンド>", Shrink(cell));
  s.Format("F9", centre);
  s.Format("G9", centre);
  s.Text("H9", "<開始時刻>", right);
  s.Text("I9", "<招集時刻>", right);
  s.Merge("A11:I11", S(9, "left"));
  s.Text("A11", "※ 競技の進行により時刻が変わることがあります。", S(9, "left"));
  s.fit_width = true;
}

// ---- track wind sheet ---------------------------------------------------------------------------

void TrackWindSheet(Book& book) {
  SheetAuthor& s = book.AddSheet("トラック風速");
  const double widths[] = {12, 13, 8, 9, 4, 7, 7, 8, 12};
  for (int c = 1; c <= 9; ++c) s.Width(c, c, widths[c - 1]);
  s.DefaultHeight(18);
  s.Merge("A1:I1", Shrink(S(14, "center", true)));
  s.Text("A1", "<競技会名>", Shrink(S(14, "center", true)));
  s.Merge("A2:I2", S(12, "center"));
  s.Text("A2", "<日付>　トラック風速記録", S(12, "center"));
  s.Height(1, 1, 24);
  const Style head = Fill(With(S(9, "center"), kBox));
  const char* heads[] = {"部門",     "種目", "規格",      "ラウンド", "組",
                         "開始時刻", "風向", "風速(m/s)", "備考"};
  for (int c = 1; c <= 9; ++c) s.Text(Ref(4, c), heads[c - 1], head);
  const Style cell = Shrink(With(S(10, "left"), kBox));
  s.Text("A5", "<D1><部門>", cell);
  s.Text("B5", "<種目>", cell);
  s.Text("C5", "<規格>", cell);
  s.Text("D5", "<ラウンド>", cell);
  s.Text("E5", "<組>", With(S(10, "center"), kBox));
  s.Text("F5", "<開始時刻>", With(S(10, "right"), kBox));
  for (int c = 7; c <= 9; ++c) s.Format(Ref(5, c), With(S(10, "center"), kBox));
  s.Text("F7", "計測員", S(10, "right"));
  s.Merge("G7:I7", With(S(10, "left"), Border{"", "", "", "thin"}));
  s.fit_width = true;
}

// ---- record application form --------------------------------------------------------------------

// One A4 page. The program writes C5, I3, H6 to H8, D18, J18, D20, D22, J22, D24 and the events
// into B27:B46 / D27:D46 and G27:G46 / I27:I46; every one of them is the first cell of its merge.
void ApplicationFormSheet(Book& book) {
  SheetAuthor& s = book.AddSheet("公認申請書");
  const double widths[] = {2, 12, 11, 9, 9, 2, 12, 11, 9, 9, 2};
  for (int c = 1; c <= 11; ++c) s.Width(c, c, widths[c - 1]);
  s.DefaultHeight(18);
  const Border under{"", "", "", "thin"};
  const Style label = S(10, "left");
  const Style value = Shrink(With(S(11, "left"), under));
  s.Merge("B1:J1", S(18, "center", true));
  s.Text("B1", "記録公認申請書", S(18, "center", true));
  s.Height(1, 1, 32);
  s.Height(2, 2, 10);
  s.Text("H3", "申請日", S(10, "right"));
  s.Merge("I3:J3", Shrink(S(11, "right")));
  s.Height(4, 4, 10);
  s.Text("B5", "陸連会長", label);
  s.Merge("C5:E5", value);
  s.Text("F5", "殿", S(11, "left"));
  s.Text("G6", "申請者", label);
  s.Merge("H6:J6", value);
  s.Text("G7", "申請者住所", label);
  s.Merge("H7:J7", value);
  s.Merge("H8:J8", value);
  s.Height(9, 9, 12);
  s.Merge("B10:J10", S(11, "left"));
  s.Text("B10", "　下記の競技会において樹立された記録について、公認を申請いたします。",
         S(11, "left"));
  s.Height(11, 11, 10);
  s.Merge("B12:J12", S(11, "center"));
  s.Text("B12", "記", S(11, "center"));
  s.Height(13, 15, 8);
  s.Merge("B16:J16", S(11, "left", true));
  s.Text("B16", "１．競技会", S(11, "left", true));
  s.Height(17, 17, 6);
  s.Height(19, 19, 6);
  s.Height(21, 21, 6);
  s.Height(23, 23, 6);
  const Style item = Fill(With(S(10, "center"), kBox));
  const Style field = Shrink(With(S(11, "left"), kBox));
  auto line = [&](int row, const char* text, const char* range) {
    s.Merge("B" + std::to_string(row) + ":C" + std::to_string(row), item);
    s.Text("B" + std::to_string(row), text, item);
    s.Merge(range, field);
  };
  line(18, "競技会名", "D18:G18");
  s.Merge("H18:I18", item);
  s.Text("H18", "競技会コード", item);
  s.Format("J18", field);
  line(20, "主催団体", "D20:J20");
  line(22, "競技場名", "D22:G22");
  s.Merge("H22:I22", item);
  s.Text("H22", "競技場コード", item);
  s.Format("J22", field);
  line(24, "開催期日", "D24:J24");
  s.Merge("B25:J25", S(11, "left", true));
  s.Text("B25", "２．申請種目", S(11, "left", true));
  s.Height(25, 25, 22);
  const Style head = Fill(With(S(9, "center"), kBox));
  for (const char* c : {"B", "G"}) {
    const std::string name = c;
    const std::string kikaku_col = name == "B" ? "D" : "I";
    const std::string name_end = name == "B" ? "C" : "H";
    const std::string kikaku_end = name == "B" ? "E" : "J";
    s.Merge(name + "26:" + name_end + "26", head);
    s.Text(name + "26", "種目", head);
    s.Merge(kikaku_col + "26:" + kikaku_end + "26", head);
    s.Text(kikaku_col + "26", "規格", head);
    for (int r = 27; r <= 46; ++r) {
      const std::string n = std::to_string(r);
      s.Merge(name + n + ":" + name_end + n, Shrink(With(S(10, "left"), kBox)));
      s.Merge(kikaku_col + n + ":" + kikaku_end + n, Shrink(With(S(10, "center"), kBox)));
    }
  }
  s.Height(26, 26, 16);
  s.Height(27, 46, 19);
  s.Height(47, 47, 8);
  s.Merge("B48:J48", Wrap(S(8, "left")));
  s.Text("B48", "※ 規格（ハードルの高さ、投てき物の重さ）が設定されている種目を記載しています。",
         Wrap(S(8, "left")));
  s.fit_width = true;
  s.fit_height = 1;
}

// ---- field input workbooks ----------------------------------------------------------------------

// Rows 1 to 4 and the competitor columns D to H of rows 5 to 44.
void InputCommon(SheetAuthor& s, int last) {
  for (int c = 1; c <= 3; ++c) s.Width(c, c, 1.5);
  s.Width(4, 4, 5);
  s.Width(5, 5, 6);
  s.Width(6, 6, 14);
  s.Width(7, 7, 4);
  s.Width(8, 8, 14);
  s.Merge(Span(1, 4, 1, 12), Shrink(S(14, "left", true)));
  s.Height(1, 1, 24);
  s.Height(5, 44, 30);
  const Style head = Fill(With(S(9, "center"), kBox));
  const char* heads[] = {"試技順", "ナンバー", "氏　名", "学年", "所属／都道府県"};
  for (int k = 0; k < 5; ++k) {
    s.Merge(Span(3, 4 + k, 4, 4 + k), Wrap(head));
    s.Text(Ref(3, 4 + k), heads[k], Wrap(head));
  }
  for (int r = 5; r <= 44; ++r) {
    s.Format(Ref(r, 4), With(S(10, "center"), kBox));
    s.Format(Ref(r, 5), With(S(10, "center"), kBox));
    s.Format(Ref(r, 6), Shrink(With(S(11, "left"), kBox)));
    s.Format(Ref(r, 7), With(S(9, "center"), kBox));
    s.Format(Ref(r, 8), Shrink(Wrap(With(S(8, "left"), kBox))));
  }
  s.landscape = true;
  s.fit_width = true;
  s.print_titles = "$1:$4";
  (void)last;
}

void HorizontalInput(const std::filesystem::path& file) {
  Book book;
  SheetAuthor& s = book.AddSheet("Sheet1");
  InputCommon(s, 24);
  const Style head = Fill(With(S(9, "center"), kBox));
  // Marks in metres and winds in m/s, as the tape and the gauge show them; a cell shows what the
  // read-back takes from it (7 shows 7.00 and reads 7m00).
  const Style mark = Format(With(S(11, "right"), kBox), "0.00");
  const Style wind = Format(With(S(9, "right"), kBox), "+0.0;-0.0;0.0");
  s.Merge("M1:X1", S(8, "left"));
  s.Text("M1", "記録はメートルで(7m45は7.45)、風はm/sで(+1.2は1.2、-0.3は-0.3)入力。ファウルは×",
         S(8, "left"));
  for (int k = 1; k <= 6; ++k) {
    const int c = 7 + 2 * k;
    s.Merge(Span(3, c, 3, c + 1), head);
    s.Text(Ref(3, c), std::to_string(k) + "回目", head);
    s.Text(Ref(4, c), "記録", head);
    s.Text(Ref(4, c + 1), "風", head);
    s.Width(c, c, 6.5);
    s.Width(c + 1, c + 1, 5);
    for (int r = 5; r <= 44; ++r) {
      s.Format(Ref(r, c), mark);
      s.Format(Ref(r, c + 1), wind);
    }
    book.Name("記録" + std::to_string(k), -1, 0, AbsSpan(5, c, 44, c));
    book.Name("風" + std::to_string(k), -1, 0, AbsSpan(5, c + 1, 44, c + 1));
  }
  // U: best mark as text ("7m45"); V: its wind; W: rank; X: remarks.
  s.Merge("U3:V3", head);
  s.Text("U3", "最高記録", head);
  s.Text("U4", "記録", head);
  s.Text("V4", "風", head);
  s.Merge("W3:W4", head);
  s.Text("W3", "順位", head);
  s.Merge("X3:X4", head);
  s.Text("X3", "備考", head);
  s.Width(21, 21, 8);
  s.Width(22, 22, 5);
  s.Width(23, 23, 5);
  s.Width(24, 24, 10);
  for (int r = 5; r <= 44; ++r) {
    const std::string n = std::to_string(r);
    const std::string marks = "I" + n + ",K" + n + ",M" + n + ",O" + n + ",Q" + n + ",S" + n;
    const std::string best = "MAX(" + marks + ")";
    const std::string cm = "ROUND(" + best + "*100,0)";
    s.Formula("U" + n,
              "IF(COUNT(" + marks + ")=0,\"\",IF(" + best + "<=0,\"\",INT(" + cm +
                  "/100)&\"m\"&TEXT(MOD(" + cm + ",100),\"00\")))",
              With(S(11, "right", true), kBox));
    std::string w = "J" + n;
    for (const char* pair : {"S|T", "Q|R", "O|P", "M|N", "K|L"}) {
      const std::string m = std::string(1, pair[0]) + n, wc = std::string(1, pair[2]) + n;
      w = "IF(" + m + "=" + best + "," + wc + "," + w + ")";
    }
    s.Formula("V" + n, "IF(U" + n + "=\"\",\"\"," + w + ")", wind);
    s.Format("W" + n, With(S(11, "center"), kBox));
    s.Format("X" + n, Shrink(With(S(9, "left"), kBox)));
  }
  book.Name("種目名", -1, 0, "$D$1");
  book.Name("試技順", -1, 0, "$D$5:$D$44");
  book.Name("記録最高", -1, 0, "$U$5:$U$44");
  book.Name("風最高", -1, 0, "$V$5:$V$44");
  book.Name("順位", -1, 0, "$W$5:$W$44");
  book.Write(file);
}

void VerticalInput(const std::filesystem::path& file) {
  Book book;
  SheetAuthor& s = book.AddSheet("Sheet1");
  InputCommon(s, 41);
  const Style head = Fill(With(S(9, "center"), kBox));
  s.Merge("M1:AO1", S(8, "left"));
  s.Text("M1",
         "4行目に高さをメートルで(1m85は1.85)、各高さの試技をO・X・-"
         "で、最高記録をメートルで入力",
         S(8, "left"));
  // I to AL: thirty heights, the bar height in row 4, the verdicts below.
  s.Merge("I3:AL3", head);
  s.Text("I3", "試技内容（4行目に高さ）", head);
  const Style height = Format(Fill(With(S(9, "center"), kBox)), "0.00");
  const Style verdict = Format(With(S(9, "center"), kBox), "@");
  for (int c = 9; c <= 38; ++c) {
    s.Format(Ref(4, c), height);
    s.Width(c, c, 4.2);
    for (int r = 5; r <= 44; ++r) s.Format(Ref(r, c), verdict);
  }
  s.Merge("AM3:AM4", head);
  s.Text("AM3", "最高記録", head);
  s.Merge("AN3:AN4", head);
  s.Text("AN3", "順位", head);
  s.Merge("AO3:AO4", head);
  s.Text("AO3", "備考", head);
  s.Width(39, 39, 8);
  s.Width(40, 40, 5);
  s.Width(41, 41, 10);
  for (int r = 5; r <= 44; ++r) {
    // A best of 0 shows "0", which the read-back takes as 記ﾅｼ.
    s.Format(Ref(r, 39), Format(With(S(11, "right", true), kBox), "0.00;-0.00;0"));
    s.Format(Ref(r, 40), With(S(11, "center"), kBox));
    s.Format(Ref(r, 41), Shrink(With(S(9, "left"), kBox)));
  }
  book.Name("種目名", -1, 0, "$D$1");
  book.Name("試技順", -1, 0, "$D$5:$D$44");
  book.Name("試技内容", -1, 0, "$I$3:$AL$3");
  book.Name("高さ", -1, 0, "$I$4:$AL$4");
  book.Name("最高記録", -1, 0, "$AM$5:$AM$44");
  book.Name("順位", -1, 0, "$AN$5:$AN$44");
  book.Write(file);
}

void TemplateBook(const std::filesystem::path& file) {
  Book book;
  int index = 0;
  ListSheet(book, "一覧表", index++, false);
  FormatSheet(book, "書式", index++, false);
  ListSheet(book, "一覧表8列", index++, true);
  FormatSheet(book, "書式8列", index++, true);
  for (int kind = 1; kind <= 5; ++kind) RecordSheet(book, kind, index++);
  WindSheet(book, index++);
  OrderSheet(book);
  ++index;
  TimeTableSheet(book);
  ++index;
  TrackWindSheet(book);
  ++index;
  ApplicationFormSheet(book);
  ++index;
  book.AddSheet("dummy");
  book.Write(file);
}

// A small stand-in for the operator's NANS input workbook, for the export's tests: a cover sheet
// and the entrant sheet with its headings above row 6, row 6 set in bold as an entered workbook
// may have it, and column A formatted as numbers, so that the filling is seen to keep texts.
void NansSample(const std::filesystem::path& file) {
  Book book;
  SheetAuthor& cover = book.AddSheet("はじめに");
  cover.Text("A1", "簡易データ入力用ファイル（試験用）", S(12, "left", true));
  SheetAuthor& s = book.AddSheet("4-9-1 取込競技者一覧");
  s.Text("A1", "4-9-1 取込競技者一覧", S(12, "left", true));
  const char* const kHeads[] = {
      "ナンバー", "氏名",       "カナ", "",     "性別", "学年",     "",   "",         "",
      "",         "都道府県",   "",     "所属", "所属", "所属カナ", "",   "都道府県", "チーム名",
      "チーム名", "チームカナ", "",     "",     "種目", "区分",     "組", "レーン"};
  for (int c = 1; c <= 26; ++c) {
    s.Text(Ref(5, c), kHeads[c - 1], With(S(9, "center", true), kBox));
    Style bold = S(10, "left", true);
    if (c == 1) bold.number_format = "0";
    s.Format(Ref(6, c), bold);
  }
  s.Width(1, 26, 10);
  book.Write(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_workbooks OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    TemplateBook(folder / "Excel雛型.xlsx");
    VerticalInput(folder / "フィールド入力1.xlsx");
    HorizontalInput(folder / "フィールド入力2.xlsx");
    NansSample(folder / "NANS入力見本.xlsx");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_workbooks: %s\n", e.what());
    return 1;
  }
  return 0;
}
