// The package under a workbook: paths of its parts and their relationships' targets, and the zip
// the parts are read from and written to.

#include "office/xlsx/workbook_internal.h"

namespace ryvale::xlsx {

namespace internal {

// ---- package paths ----------------------------------------------------------------------------

std::string FolderOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string RelsPartOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + file + ".rels";
}

std::string ResolveTarget(const std::string& source_part, std::string_view target) {
  std::string path = !target.empty() && target[0] == '/'
                         ? std::string(target.substr(1))
                         : FolderOf(source_part) + std::string(target);
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string piece =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (piece == "..") {
      if (!pieces.empty()) pieces.pop_back();
    } else if (!piece.empty() && piece != ".") {
      pieces.push_back(piece);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (const std::string& p : pieces) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string RelativeTarget(const std::string& source_part, const std::string& target_part) {
  const std::string folder = FolderOf(source_part);
  if (!folder.empty() && target_part.rfind(folder, 0) == 0)
    return target_part.substr(folder.size());
  return "/" + target_part;
}

// ---- zip ---------------------------------------------------------------------------------------

std::vector<Part> ReadZip(std::string_view bytes) {
  if (bytes.size() > kMaxPackageBytes) throw XlsxError("ファイルが大きすぎます。");
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!src) throw XlsxError("Excelファイル(.xlsx)として読み込めません。");
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
  if (!za) {
    zip_source_free(src);
    zip_error_fini(&error);
    throw XlsxError("Excelファイル(.xlsx)ではありません。(zip形式ではありません)");
  }
  std::vector<Part> parts;
  size_t total = 0;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  try {
    if (n < 0 || static_cast<size_t>(n) > kMaxParts) throw XlsxError("ブックの部品が多すぎます。");
    for (zip_int64_t i = 0; i < n; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) {
        throw XlsxError("Excelファイルの中身が壊れています。");
      }
      std::string name = st.name;
      if (!name.empty() && name.back() == '/') continue;
      if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartBytes ||
          total + st.size > kMaxPackageBytes) {
        throw XlsxError("ブックの部品「" + name + "」が大きすぎます。(展開後の大きさは部品ごとに" +
                        std::to_string(kMaxPartBytes >> 20) + "MB、全体で" +
                        std::to_string(kMaxPackageBytes >> 20) + "MBまで)");
      }
      total += st.size;
      std::string data(static_cast<size_t>(st.size), '\0');
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
      if (!f) throw XlsxError("Excelファイルの中身を読めません: " + name);
      zip_int64_t got = 0;
      while (got < static_cast<zip_int64_t>(st.size)) {
        const zip_int64_t r =
            zip_fread(f, data.data() + got, st.size - static_cast<zip_uint64_t>(got));
        if (r <= 0) break;
        got += r;
      }
      zip_fclose(f);
      if (got != static_cast<zip_int64_t>(st.size)) {
        throw XlsxError("Excelファイルの中身が壊れています: " + name);
      }
      // A name held twice: the first one counts.
      bool seen = false;
      for (const Part& p : parts) seen |= p.name == name;
      if (!seen) parts.push_back({std::move(name), std::move(data)});
    }
  } catch (...) {
    zip_discard(za);
    throw;
  }
  zip_discard(za);
  return parts;
}

std::string WriteZip(const std::vector<const Part*>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!src) throw XlsxError("ブックを書き出せません。");
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  if (!za) {
    zip_source_free(src);
    throw XlsxError("ブックを書き出せません。");
  }
  for (const Part* p : parts) {
    zip_source_t* s = zip_source_buffer(za, p->bytes.data(), p->bytes.size(), 0);
    const zip_int64_t idx = s ? zip_file_add(za, p->name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
      if (s) zip_source_free(s);
      zip_discard(za);
      zip_source_free(src);
      throw XlsxError("ブックを書き出せません: " + p->name);
    }
    // Fast deflate: the parts are plain XML, level 1 keeps most of the gain.
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 1);
  }
  if (zip_close(za) != 0) {
    zip_discard(za);
    zip_source_free(src);
    throw XlsxError("ブックを書き出せません。");
  }
  std::string out;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_open(src) == 0) {
    if (zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
      out.resize(static_cast<size_t>(st.size));
      zip_int64_t got = 0;
      while (got < static_cast<zip_int64_t>(st.size)) {
        const zip_int64_t r =
            zip_source_read(src, out.data() + got, st.size - static_cast<zip_uint64_t>(got));
        if (r <= 0) break;
        got += r;
      }
      out.resize(static_cast<size_t>(got));
    }
    zip_source_close(src);
  }
  zip_source_free(src);
  if (out.empty()) throw XlsxError("ブックを書き出せません。");
  return out;
}

}  // namespace internal

}  // namespace ryvale::xlsx
