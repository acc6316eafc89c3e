#pragma once
// Writing a workbook from nothing, for the templates the build makes (tools/make_workbooks.cpp):
// cells with their formats, merges, widths and heights, page set-up and defined names, as plain
// SpreadsheetML parts packed with libzip. Only the build uses it; the program reads and changes
// the templates through src/office/xlsx.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace author {

struct Font {
  std::string name = "ＭＳ Ｐゴシック";
  double size = 10;
  bool bold = false;
  bool underline = false;
};

struct Border {
  std::string left, right, top, bottom;  // "", "thin", "medium", "hair", "dotted", "double"
};

struct Style {
  Font font;
  Border border;
  std::string fill;     // "FFRRGGBB", "" none
  std::string h_align;  // "", "left", "center", "right", "centerContinuous"
  std::string v_align = "center";
  bool wrap = false;
  bool shrink = false;
  std::string number_format;  // "" General
  std::string Key() const;
};

class Book;

class SheetAuthor {
 public:
  explicit SheetAuthor(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  // A text (empty: only the format), a number or a formula (without "=") in a cell ("B3").
  void Text(const std::string& ref, const std::string& text, const Style& style);
  void Number(const std::string& ref, double value, const Style& style);
  void Formula(const std::string& ref, const std::string& formula, const Style& style);
  // The format over a range ("A9:E33"), cells keeping their values.
  void Format(const std::string& range, const Style& style);
  // Format, then merge.
  void Merge(const std::string& range, const Style& style);
  void Width(int col1, int col2, double width);
  void Height(int row1, int row2, double points);
  void DefaultHeight(double points) { default_height_ = points; }

  bool landscape = false;
  int paper = 9;  // 9 A4, 8 A3
  bool fit_width = true;
  int fit_height = 0;                       // pages tall when fitting; 0 as many as needed
  double margin_lr = 0.4, margin_tb = 0.5;  // inches
  bool grid_lines = false;
  int zoom = 100;
  int print_scale = 0;       // percent; 0: as fit_width says
  std::string print_titles;  // "$1:$8"

  std::string Xml(Book& book) const;

 private:
  struct CellData {
    int kind = 0;  // 0 format only, 1 text, 2 number, 3 formula
    std::string text;
    double number = 0;
    int style = 0;
  };
  friend class Book;
  std::string name_;
  std::map<std::pair<int, int>, CellData> cells_;  // (row, col)
  std::map<std::pair<int, int>, Style> formats_;
  std::vector<std::string> merges_;
  std::map<int, std::pair<int, double>> widths_;  // first col -> (last col, width)
  std::map<int, double> heights_;
  double default_height_ = 13.5;
  CellData& At(const std::string& ref);
};

class Book {
 public:
  SheetAuthor& AddSheet(const std::string& name);
  // A name local to `sheet` (its index) or global (-1), standing for `ref` of sheet `target`.
  void Name(const std::string& name, int scope, int target, const std::string& ref);
  // Writes the package.
  void Write(const std::filesystem::path& file);
  int StyleIndex(const Style& style);

 private:
  std::vector<SheetAuthor> sheets_;
  struct NameData {
    std::string name;
    int scope;
    std::string formula;
  };
  std::vector<NameData> names_;
  std::vector<Style> styles_{Style{}};
  std::map<std::string, int> style_index_{{Style{}.Key(), 0}};
  std::vector<std::string> strings_;
  std::map<std::string, int> string_index_;
  int StringIndex(const std::string& text);
  std::string StylesXml() const;
  friend class SheetAuthor;
};

// "A" -> 1 and back, "B3" -> (3, 2).
int Col(const std::string& letters);
std::pair<int, int> Cell(const std::string& ref);
std::string ColName(int col);

}  // namespace author
