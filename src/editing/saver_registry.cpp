#include "editing/saver_registry.h"

#include <stdexcept>

namespace ryvale::editing {
namespace {

enum class Tab { kAny, kK9, kNotK9 };

struct Route {
  int grid;
  std::string_view view_kind;
  Tab tab;
  int event_kind;  // -1: any
  SaverRoute saver;
};

constexpr Route kRoutes[] = {
    {0, "1", Tab::kAny, -1, {"Frm0000.Update_Competitor", false}},
    {0, "2", Tab::kK9, 0, {"Frm0000.Update_Entry3", true}},
    {0, "2", Tab::kK9, 1, {"Frm0000.Update_Entry4", false}},
    {0, "2", Tab::kNotK9, 0, {"Frm0000.Update_Entry0", true}},
    {0, "2", Tab::kNotK9, 1, {"Frm0000.Update_Entry1", false}},
    {0, "4", Tab::kAny, 0, {"Frm0000.Update_TRec0", true, "NUMBER"}},
    {0, "4", Tab::kAny, 1, {"Frm0000.Update_TRec1", false}},
    {0, "5", Tab::kAny, -1, {"Frm0000.Update_Field", true}},
    {0, "6", Tab::kAny, -1, {"Frm0000.Update_TimeTable", false}},
    {0, "7", Tab::kAny, -1, {"Frm0000.Update_GameRec", false}},
    {0, "8", Tab::kAny, -1, {"Frm0000.Update_Condition", false}},
    {1, "2", Tab::kAny, -1, {"Frm0000.Update_Entry2", true}},
    {1, "4", Tab::kAny, -1, {"Frm0000.Update_TRecW", false}},
};

}  // namespace

std::optional<SaverRoute> RouteSave(int grid, std::string_view view_kind,
                                    std::string_view round_tab_key, int event_kind) {
  const bool k9 = round_tab_key == "K9";
  for (const Route& r : kRoutes) {
    if (r.grid != grid || r.view_kind != view_kind) continue;
    if ((r.tab == Tab::kK9 && !k9) || (r.tab == Tab::kNotK9 && k9)) continue;
    if (r.event_kind >= 0 && r.event_kind != event_kind) continue;
    return r.saver;
  }
  return std::nullopt;
}

void SaverRegistry::Register(std::string_view name, Saver saver) {
  bool known = false;
  for (const Route& r : kRoutes) known = known || r.saver.name == name;
  if (!known) throw std::invalid_argument("no grid routes to saver " + std::string(name));
  savers_[std::string(name)] = std::move(saver);
}

void SaverRegistry::Unregister(std::string_view name) {
  auto it = savers_.find(name);
  if (it != savers_.end()) savers_.erase(it);
  auto r = removers_.find(name);
  if (r != removers_.end()) removers_.erase(r);
}

void SaverRegistry::RegisterRemover(std::string_view name, RowRemover remover) {
  bool known = false;
  for (const Route& r : kRoutes) known = known || r.saver.name == name;
  if (!known) throw std::invalid_argument("no grid routes to saver " + std::string(name));
  removers_[std::string(name)] = std::move(remover);
}

const RowRemover* SaverRegistry::FindRemover(std::string_view name) const {
  auto it = removers_.find(name);
  return it == removers_.end() ? nullptr : &it->second;
}

const Saver* SaverRegistry::Find(std::string_view name) const {
  auto it = savers_.find(name);
  return it == savers_.end() ? nullptr : &it->second;
}

}  // namespace ryvale::editing
