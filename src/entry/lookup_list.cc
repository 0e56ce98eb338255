#include "entry/lookup_list.h"

#include <cctype>
#include <map>

#include "core/codepage.h"
#include "core/collation.h"
#include "entry/internal/browse_keys.h"
#include "entry/temp_index.h"
#include "screen/colour.h"
#include "store/key_expr.h"
#include "store/work_areas.h"
#include "tax/annual_rows.h"

namespace dodu::entry {

using screen::Key;
using screen::KeyType;

namespace {

// The browser draws its lines in COR_TEL1 and the current one in COR_ESCOL;
// a list draws them in its own colours, and the normal ones come back after.
class ListColours {
 public:
  ListColours(screen::ColourSettings& cs, bool gains)
      : cs_(cs), tel1_(cs.COR_TEL1), escol_(cs.COR_ESCOL) {
    if (gains) {
      cs.COR_TEL1 = screen::ColourOr(cs.COR_1_CLI, static_cast<screen::Attr>(tel1_));
      cs.COR_ESCOL = screen::ColourOr(cs.COR_GET, static_cast<screen::Attr>(escol_));
      return;
    }
    const std::string& selected = cs.COR_ESC_CL == cs.COR_CLI_HE ? cs.COR_2_CLI : cs.COR_ESC_CL;
    cs.COR_TEL1 = screen::ColourOr(cs.COR_CLI_HE, static_cast<screen::Attr>(tel1_));
    cs.COR_ESCOL = screen::ColourOr(selected, static_cast<screen::Attr>(escol_));
  }
  ~ListColours() {
    cs_.COR_TEL1 = tel1_;
    cs_.COR_ESCOL = escol_;
  }
  ListColours(const ListColours&) = delete;
  ListColours& operator=(const ListColours&) = delete;

 private:
  screen::ColourSettings& cs_;
  int tel1_, escol_;
};

bool Printable(const Key& k) { return k.type == KeyType::kChar && k.byte() >= 32; }

// A list moves on the browser's movement keys, a click, and Esc (which leaves).
bool Movement(const Key& k) {
  return IsMovementKey(k.type) || k.type == KeyType::kClick || k.type == KeyType::kEsc;
}

// Puts the browser's area in `order` (when the table has it) and reads the
// lines again in it.
Status UseOrder(RecordBrowser& b, int order) {
  store::WorkArea& a = b.area();
  if (order > static_cast<int>(a.order_count()) || a.active_order() == order) return Status::Ok();
  DODU_RETURN_IF_ERROR(a.SetOrder(order));
  return b.Reload();
}

// The first row whose key sorts at or after `typed` in the store's order of
// characters (the rows are in the temporary index's order); past the last
// key, the last row.
Status SeekTypedInTempOrder(RecordBrowser& b, const std::string& typed) {
  const TempIndex& temp = *b.temp_index();
  DODU_ASSIGN_OR_RETURN(store::KeyExpr key, store::KeyExpr::Compile(
                                                 temp.expression(), b.area().table().layout().fields()));
  const std::vector<store::RecNo>& rows = b.rows();
  int row = rows.empty() ? 0 : static_cast<int>(rows.size()) - 1;
  for (size_t i = 0; i < rows.size(); ++i) {
    DODU_ASSIGN_OR_RETURN(store::Record r, b.area().table().Read(rows[i]));
    if (core::CompareNational(key.EvaluateImage(r.bytes()), typed) >= 0) {
      row = static_cast<int>(i);
      break;
    }
  }
  b.SetCursor(row, b.column());
  return Status::Ok();
}

// Soft-seeks what was typed so far (upper case, as the keys are): digits (or
// a table with a single order) in order 1, letters in order 2.
Status SeekTyped(RecordBrowser& b, const std::string& typed) {
  if (typed.empty()) return Status::Ok();
  store::WorkArea& a = b.area();
  if (b.temp_index() != nullptr) return SeekTypedInTempOrder(b, typed);
  const bool digit = std::isdigit(static_cast<unsigned char>(typed[0])) != 0;
  const int order = (digit || a.order_count() < 2) ? 1 : 2;
  if (a.order_count() == 0) return Status::Ok();
  DODU_RETURN_IF_ERROR(UseOrder(b, order));
  DODU_ASSIGN_OR_RETURN(int row, SeekRow(b, typed));
  b.SetCursor(row, b.column());
  return Status::Ok();
}

char UpperByte(uint8_t ch) {
  return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}

}  // namespace

bool LookupListOpen(const EntryContext& ec) { return ec.tk.list_shown(); }

Result<int> SeekRow(RecordBrowser& b, std::string_view key) {
  const std::vector<store::RecNo>& rows = b.rows();
  if (rows.empty()) return 0;
  std::map<uint32_t, int> listed;
  for (size_t i = 0; i < rows.size(); ++i) listed[rows[i].value] = static_cast<int>(i);
  store::WorkArea& a = b.area();
  DODU_ASSIGN_OR_RETURN(bool hit, a.Seek(key, true));
  (void)hit;
  while (!a.eof()) {
    auto it = listed.find(a.recno().value);
    if (it != listed.end()) return it->second;
    DODU_RETURN_IF_ERROR(a.Skip(1));
  }
  return static_cast<int>(rows.size()) - 1;
}

Result<std::optional<LookupPick>> HBROWSE(EntryContext& ec, LookupList& list) {
  if (ec.tk.list_shown()) return std::optional<LookupPick>();
  screen::Toolkit::ListShown shown(ec.tk);
  const store::WorkAreaId before = ec.areas.current();
  const store::WorkAreaId number = list.area.named() ? list.area : before;
  store::WorkArea* wa = ec.areas.Get(number);
  if (wa == nullptr)
    return Status::NotFound("work area " + std::to_string(number.number()) + " is empty");
  const bool hid = wa->hide_deleted;
  const store::RecNo was = wa->eof() ? store::RecNo{0} : wa->recno();
  wa->hide_deleted = true;
  ec.areas.Select(number);

  Profile p;
  p.number = kLookupProfile;
  p.area = number;
  p.rect = list.rect;
  p.order = list.order;
  p.filter = list.filter;
  p.columns = list.columns;
  for (Column& c : p.columns) c.field.clear();
  if (list.footers) p.footing.per_column = list.footers(*wa);

  std::optional<store::RecNo> picked;
  Status failed;
  // Type-ahead: the characters typed one after another name the line sought
  // ("SAO P" goes past SANTOS to SÃO PAULO); Backspace takes the last one
  // back; any other key starts a new name.
  std::string typed;
  p.hooks.key = [&](RecordBrowser& b, Key k) -> KeyOutcome {
    if (list.key) {
      KeyOutcome o = list.key(b, k);
      if (o != KeyOutcome::kNotMine) return o;
    }
    if (k.type == KeyType::kEnter || k.type == KeyType::kCtrlEnter ||
        k.type == KeyType::kDoubleClick) {
      picked = b.current_recno();
      return KeyOutcome::kLeave;
    }
    const bool seeking = list.seek_by_typing && (Printable(k) || k.type == KeyType::kBackspace);
    if (!seeking) typed.clear();
    if (Movement(k)) return KeyOutcome::kNotMine;
    Status st;
    // The default title offers F1 and F2 to reorder: they do.
    const bool order_keys = list.order_keys || list.title.empty();
    if (k.type == KeyType::kF && k.code >= 1 && k.code <= 3 && order_keys) {
      static constexpr int kOrderOf[] = {0, 2, 1, 3};
      st = UseOrder(b, kOrderOf[k.code]);
    } else if (seeking) {
      if (k.type == KeyType::kBackspace) {
        if (!typed.empty()) typed.pop_back();
      } else {
        typed += UpperByte(k.byte());
      }
      st = SeekTyped(b, typed);
    }
    if (!st.ok() && failed.ok()) failed = st;
    return KeyOutcome::kHandled;
  };

  screen::Toolkit& tk = ec.tk;
  screen::ColourSettings& cs = tk.colours();
  const int window = list.gains_window ? 8 : 6;
  const BrowseRect& r = list.rect;
  if (list.gains_window) {
    tk.REDEFJAN(window, cs.COR_HELP, cs.COR_TEL2, cs.COR_TEL3, r.top, r.left, r.bottom, r.right, 2);
  } else {
    tk.REDEFJAN(window, screen::ColourOr(cs.COR_CLI_HE, static_cast<screen::Attr>(cs.COR_TEL1)),
                cs.COR_TEL2, cs.COR_TEL3, r.top, r.left, r.bottom, r.right, 2);
  }
  tk.ABREJAN(window);
  const std::string title = list.title.empty()
                                ? core::Cp850("F1- Ordena pelo nome Nro F2 - Ordena pelo Número")
                                : list.title;
  tk.Frame(r.top, r.left, r.bottom, r.right, static_cast<screen::Attr>(cs.COR_TEL2), title);

  Result<Key> left = Key();
  {
    ListColours colours(cs, list.gains_window);
    RecordBrowser browser(ec, p, *wa, r);
    Status st = browser.Init();
    // A file of its own: the list may be open over a list ordered with Alt O.
    if (st.ok() && !list.temp_order.empty()) {
      st = browser.OrderBy(list.temp_order, "TMPLST");
      // The list opens on its first name (the reordering kept the record
      // that was current, now anywhere in the list).
      if (st.ok()) browser.SetCursor(0, browser.column());
    }
    if (st.ok() && list.start) {
      const auto& rows = browser.rows();
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == *list.start) browser.SetCursor(static_cast<int>(i), browser.column());
      }
    }
    // The list opens on the name the field holds, as if it had been typed.
    if (st.ok() && !list.start && list.seek_by_typing) {
      std::string start;
      for (char c : list.start_text) start += UpperByte(static_cast<uint8_t>(c));
      while (!start.empty() && start.back() == ' ') start.pop_back();
      st = SeekTyped(browser, start);
    }
    left = st.ok() ? browser.Run() : Result<Key>(st);
  }
  tk.FECHAJAN(window);
  tk.DropPendingKeys();
  wa->hide_deleted = hid;
  ec.areas.Select(before);
  ec.state.TECLAMUDA = false;
  if (!left.ok()) return left.status();
  if (!failed.ok()) return failed;

  std::optional<LookupPick> out;
  if (picked) {
    DODU_ASSIGN_OR_RETURN(store::Record rec, wa->table().Read(*picked));
    DODU_RETURN_IF_ERROR(wa->GoTo(*picked));
    out = LookupPick{*picked, std::move(rec)};
  } else if (was.value != 0) {
    DODU_RETURN_IF_ERROR(wa->GoTo(was));
  }
  return out;
}

LookupList DependantsList(std::string title) {
  LookupList list;
  list.area = store::kPeopleArea;
  list.title = std::move(title);
  list.columns = {{"CPFDEPEN", "", "@R 999.999.999-99", "CPF", "", false},
                  {"NOMEDEPEN", "", "", "Nome", "", false}};
  list.filter = [](const store::Record& r) {
    Result<core::Decimal> code = r.GetNumber("CODIDEPEN");
    return code.ok() && *code < core::Decimal::FromInt(tax::kFirstAlimonyCode);
  };
  return list;
}

}  // namespace dodu::entry
