// The row operations and the copy buffer of the record browser: delete with
// its cascade, the two kinds of insert, renumbering, ordering by a column, the
// copy buffer and the clipboard, the hot keys.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/codepage.h"
#include "core/picture.h"
#include "entry/internal/adic_reg.h"
#include "entry/internal/browse_keys.h"
#include "entry/record_browser.h"
#include "entry/record_write.h"
#include "screen/mens.h"
#include "screen/message_box.h"
#include "store/rec_lock.h"

namespace dodu::entry {

using screen::Key;
using screen::KeyType;

namespace {

// Carries out the record browser's key actions: HandleAction classifies each key and either moves
// the cursor, edits a cell through DOGET, or runs one of the row operations. Delete, insert,
// renumber and paste all write through ChangeRecord or WriteField and create records with
// NewRecord. Each new record is unlocked as soon as its fields are set, and the cursor then goes
// to the affected record with FRESHORDER. The copy buffer lives in the shared state (CLIPTEX), so
// what is copied in one browser can be pasted in another. Changing the order discards the
// temporary index and reloads the rows.
bool IsDescriptionField(const std::string& f) {
  return f == "I7_2" || f == "I8_2" || f == "OBSERV" || f == "NOTAS";
}
bool IsYearValueField(const std::string& f) {
  return f == "I7_3" || f == "I7_4" || f == "I8_3" || f == "I8_4";
}

std::string TrimTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The 1-based order of `area` whose key is `field` alone (upper-cased or not);
// 0 when none is.
int OrderKeyedOn(store::WorkArea& area, std::string_view field) {
  for (size_t i = 0; i < area.order_count(); ++i) {
    std::string text;
    for (char c : area.order(i).expr().text()) {
      if (c != ' ') text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Spaces are dropped and letters upper-cased before the test, so an order on "upper( NomeContr
    // )" becomes "NOMECONTR" and matches the field NOMECONTR.
    if (text.starts_with("UPPER(") && text.ends_with(")")) text = text.substr(6, text.size() - 7);
    if (text == field) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Reads record n again from the table rather than from the browser's rows, so the number is the
// stored one.
Result<core::Decimal> StoredNumber(store::Table& t, store::RecNo n, const std::string& field) {
  DODU_ASSIGN_OR_RETURN(store::Record r, t.Read(n));
  return r.GetNumber(field);
}

}  // namespace

// Any key the classifier does not map to an action falls to the default case and is ignored. Keys
// that DOGET hands back are queued in `next` for the caller to process.
Status RecordBrowser::HandleAction(Key k, std::deque<Key>& next) {
  const BrowseAction a = ClassifyKey(profile_.number, k, {ec_.state.has_rural});
  screen::Toolkit& tk = ec_.tk;
  switch (a) {
    case BrowseAction::kMove:
      Move(k);
      return Status::Ok();
    case BrowseAction::kClick:
    case BrowseAction::kEdit: {
      if (k.is_mouse()) {
        // Data rows start three screen lines below the top of the rectangle; a click above or
        // below them does nothing.
        const int slot = k.row - (rect_.top + 3);
        if (slot < 0 || slot >= DataRows()) return Status::Ok();
        const int index = top_ + slot;
        // A click one past the last row counts only when the append row is shown; clicks further
        // down are ignored.
        if (index > static_cast<int>(rows_.size()) ||
            (index == static_cast<int>(rows_.size()) && !appending_)) {
          return Status::Ok();
        }
        // Frozen columns cannot take the cursor, so a click on one leaves the column unchanged.
        for (const Placed& q : Layout()) {
          if (k.col >= q.x && k.col < q.x + q.width && q.column >= profile_.frozen) {
            SetCursor(index, q.column);
          }
        }
        // A plain click only moves the cursor; an edit click continues as if Enter had been
        // pressed on that cell.
        if (a == BrowseAction::kClick) return Status::Ok();
        k = Key::Enter();
      }
      DODU_ASSIGN_OR_RETURN(std::vector<Key> after, DOGET(k));
      for (const Key& x : after) next.push_back(x);
      return Status::Ok();
    }
    case BrowseAction::kTypeEdit: {
      DODU_ASSIGN_OR_RETURN(std::vector<Key> after, DOGET(k));
      for (const Key& x : after) next.push_back(x);
      return Status::Ok();
    }
    case BrowseAction::kDelete:
      return DeleteCurrent();
    case BrowseAction::kInsert:
      return InsertCurrent();
    case BrowseAction::kInsertMany: {
      // Several lines can be inserted only in after-line mode and never from the append row.
      if (profile_.insert != InsertMode::kAfterLine || appending_) return Status::Ok();
      screen::MapVariableStore vars;
      vars.Define("NLINHAS", core::Decimal());
      screen::MensArgs args;
      args.text = core::Cp850("Insere    linhas após esse Item.");
      args.variable = "NLINHAS";
      args.vars = &vars;
      // The one-digit picture limits the count to 1 through 9. A cancelled prompt, a missing
      // value, or zero or less inserts nothing.
      args.picture = "9";
      args.length = 1;
      DODU_ASSIGN_OR_RETURN(screen::MensResult r, screen::MENS(tk, 4, args));
      if (r.cancelled || !r.value) return Status::Ok();
      const auto* d = std::get_if<core::Decimal>(&*r.value);
      if (d == nullptr || d->Sign() <= 0) return Status::Ok();
      return InsertMany(static_cast<int>(d->ToScaled(0)));
    }
    case BrowseAction::kRenumber:
      return Renumber();
    case BrowseAction::kOrder:
      return OrderByCurrentColumn();
    case BrowseAction::kSelectOrder: {
      // F1 name, F2 CPF, F3 status. The orders are found by what they key on,
      // since the tables number them differently (the register: CPF, name,
      // status; the import list: name, CPF).
      static constexpr const char* kKeyOf[] = {"", "NOMECONTR", "CPF", "ESTATUS"};
      // k.code indexes kKeyOf, so F1 looks for the order on NOMECONTR, F2 on CPF and F3 on
      // ESTATUS. A table without such an order keeps its current one.
      const int order = OrderKeyedOn(area_, kKeyOf[k.code]);
      if (order == 0) return Status::Ok();
      DODU_RETURN_IF_ERROR(area_.SetOrder(order));
      // The temporary index of an earlier column order is dropped so that the chosen table order
      // takes effect on reload.
      temp_.reset();
      return Reload();
    }
    case BrowseAction::kCopy: {
      // Only editable columns copy; the whole cell value goes into the buffer.
      if (!cols_[col_].editable()) return Status::Ok();
      DODU_ASSIGN_OR_RETURN(store::Record rec, CurrentRecord());
      DODU_ASSIGN_OR_RETURN(screen::EditValue v, cols_[col_].Get(rec));
      ec_.state.CLIPTEX.Copy(v);
      return Status::Ok();
    }
    case BrowseAction::kAddToBuffer: {
      const std::string& f = cols_[col_].column().field;
      // Beeps when the cursor is on the append row or the column is neither a description field
      // nor a yearly value field.
      if (!current_recno() || (!IsDescriptionField(f) && !IsYearValueField(f))) {
        tk.Beep();
        return Status::Ok();
      }
      DODU_ASSIGN_OR_RETURN(store::Record rec, CurrentRecord());
      if (IsDescriptionField(f)) {
        DODU_ASSIGN_OR_RETURN(std::string t, rec.GetText(f));
        ec_.state.CLIPTEX.AddLine(t);
      } else {
        DODU_ASSIGN_OR_RETURN(core::Decimal v, rec.GetNumber(f));
        ec_.state.CLIPTEX.AddValue(v);
      }
      return Status::Ok();
    }
    case BrowseAction::kBufferToClip:
      tk.CopyToClipboard(ec_.state.CLIPTEX.Take());
      return Status::Ok();
    case BrowseAction::kPaste: {
      const store::FieldSpec* spec = cols_[col_].edit_spec();
      if (spec == nullptr) return Status::Ok();
      // Any field type other than numeric or character is pasted as a date.
      screen::EditKind kind = spec->type == store::FieldType::kNumeric ? screen::EditKind::kNumber
                              : spec->type == store::FieldType::kChar  ? screen::EditKind::kText
                                                                       : screen::EditKind::kDate;
      // PasteFor gets the field length so that it can refuse a value that does not fit; that
      // refusal arrives as monostate and only beeps.
      auto v = ec_.state.CLIPTEX.PasteFor(kind, spec->length);
      if (std::holds_alternative<std::monostate>(v)) {
        tk.Beep();
        return Status::Ok();
      }
      return WriteCell(std::get<screen::EditValue>(v), nullptr);
    }
    case BrowseAction::kAppendText: {
      const std::string& f = cols_[col_].column().field;
      // Only the two description fields take appended text, and only when the buffer holds text.
      if (!current_recno() || (f != "I7_2" && f != "I8_2") || !ec_.state.CLIPTEX.is_text()) {
        return Status::Ok();
      }
      if (!Confirm({core::Cp850("Essa opção acrescenta os dados copiados com ALT M"),
                    core::Cp850(" para o fim dessa descrição.Confirma?")})) {
        return Status::Ok();
      }
      DODU_ASSIGN_OR_RETURN(store::Record rec, CurrentRecord());
      DODU_ASSIGN_OR_RETURN(std::string t, rec.GetText(f));
      std::string add = ec_.state.CLIPTEX.text();
      while (!add.empty() && (add.back() == '\n' || add.back() == '\r')) add.pop_back();
      // Trailing line breaks are cut from the buffer and trailing blanks from the stored text, and
      // the two are joined by one space. For example, "Casa " plus "lote 3\r\n" gives "Casa lote
      // 3".
      return WriteCell(screen::EditValue(TrimTrailingBlanks(t) + " " + add), nullptr);
    }
    case BrowseAction::kPasteClipboard:
      return PasteClipboard();
    case BrowseAction::kCalculator: {
      // Needs the shared command object and an editable column; a calculator closed without a
      // result writes nothing.
      if (ec_.state.commands == nullptr || !cols_[col_].editable()) return Status::Ok();
      std::optional<core::Decimal> r = ec_.state.commands->Calculator(nullptr);
      if (!r) return Status::Ok();
      const store::FieldSpec* spec = cols_[col_].edit_spec();
      if (spec->type == store::FieldType::kNumeric) return WriteCell(*r, nullptr);
      if (spec->type != store::FieldType::kChar) return Status::Ok();
      DODU_ASSIGN_OR_RETURN(store::Record rec, CurrentRecord());
      DODU_ASSIGN_OR_RETURN(std::string t, rec.GetText(spec->name));
      // A character field gets the result appended to its trimmed text, formatted with thousands
      // separators. Any other non-numeric type is left alone.
      std::string s = TrimTrailingBlanks(t) + core::Transform(*r, "@EZ 9999,999,999.99");
      if (static_cast<int>(s.size()) > spec->length) return Status::Ok();  // it does not fit
      return WriteCell(screen::EditValue(s), nullptr);
    }
    case BrowseAction::kWindowsCalc: {
      platform::SpawnOptions o;
      // The calculator runs without waiting, and a failure to launch is ignored.
      o.wait = false;
      (void)tk.terminal().Launch({"calc.exe"}, o);
      return Status::Ok();
    }
    case BrowseAction::kSave:
      // Saving runs only when the state allows it.
      if (ec_.state.saving_allowed && ec_.state.commands != nullptr) ec_.state.commands->Save();
      return Status::Ok();
    case BrowseAction::kUseClock:
      if (ec_.state.commands != nullptr) ec_.state.commands->ToggleClock();
      return Status::Ok();
    default:
      return Status::Ok();
  }
}

// Deletes the record under the cursor after a confirmation. The profile's cascade hook may first
// remove the records that belong to it. Then the rows are reloaded and the cursor stays on the
// same position or the new last row.
Status RecordBrowser::DeleteCurrent() {
  std::optional<store::RecNo> n = current_recno();
  if (!n) return Status::Ok();  // the append row is never deleted
  // The work area is positioned on the record before locking, so REC_LOCK locks that record; a
  // lock failure returns before anything is asked.
  DODU_RETURN_IF_ERROR(area_.GoTo(*n));
  // Without the lock nothing goes: not the row, not what belongs to it.
  DODU_RETURN_IF_ERROR(store::REC_LOCK(ec_.store, area_, kBrowserLockSeconds));
  // The work runs in a lambda so that the unlock below happens on every path, including a refusal
  // or an error.
  Status st = [&]() -> Status {
    DODU_ASSIGN_OR_RETURN(store::Record rec, area_.table().Read(*n));
    bool yes = false;
    if (profile_.hooks.confirm_delete) {
      yes = profile_.hooks.confirm_delete(*this, rec);
    } else if (profile_.number == 1 || profile_.number == 2) {
      const int count = IncomeLineEntryCount(rec);
      if (count > 0) {
        std::string c = std::to_string(count);
        if (c.size() < 2) c.insert(0, 2 - c.size(), ' ');
        yes = Confirm({core::Cp850("Essa linha contem " + c + " lançamentos"),
                       core::Cp850("Confirma a Exclusão dessa linha?")});
      } else {
        yes = Confirm({core::Cp850("Confirma a Exclusão dessa linha?")});
      }
    } else {
      yes = Confirm({core::Cp850("Confirma a Exclusão dessa linha?")});
    }
    // A refusal is reported as Cancelled so that it skips the cascade and the delete mark; it is
    // turned back into Ok below.
    if (!yes) return Status::Cancelled();
    if (profile_.hooks.cascade_delete)
      DODU_RETURN_IF_ERROR(profile_.hooks.cascade_delete(*this, rec));
    return area_.table().SetDeleted(*n, true);
  }();
  area_.table().UnlockRecord(*n);
  // After a failure or a refusal the rows and cursor are left as they were, and after_delete is
  // not called.
  if (!st.ok()) return st.IsCancelled() ? Status::Ok() : st;
  if (profile_.hooks.after_delete) profile_.hooks.after_delete(*this);
  const int was = cur_;
  rows_.erase(rows_.begin() + was);
  DODU_RETURN_IF_ERROR(Reload());
  // When the last row was deleted, the cursor goes to the append row.
  if (rows_.empty()) {
    appending_ = true;
    cur_ = 0;
  } else {
    appending_ = false;
    cur_ = std::min(was, static_cast<int>(rows_.size()) - 1);
  }
  EnsureVisible();
  return Status::Ok();
}

// Handles Ins. On the append row it always creates the record at once. In after-line mode it
// inserts one line after the current one. Otherwise it makes room before the current row by
// shifting the rows below one record down.
Status RecordBrowser::InsertCurrent() {
  if (profile_.insert == InsertMode::kNone) return Status::Ok();
  if (appending_) {
    // Ins on the append row makes the record right away.
    DODU_ASSIGN_OR_RETURN(store::RecNo added, NewRecord());
    // NewRecord leaves the new record locked; it is released here before the cursor moves to it.
    area_.table().UnlockRecord(added);
    return FRESHORDER(added);
  }
  if (profile_.insert == InsertMode::kAfterLine) {
    if (!Confirm({core::Cp850("Insere uma linha após esse Item?")})) return Status::Ok();
    return InsertMany(1);
  }
  if (!Confirm({core::Cp850("Insere uma linha ANTES desse Item?")})) return Status::Ok();
  // The rows from the current one on move one record down, every field of
  // them, into a record appended at the end; the current record is emptied.
  std::vector<store::RecNo> chain(rows_.begin() + cur_, rows_.end());
  // Example: with the cursor on B of rows A, B, C, the chain is B, C, new. The loop copies C into
  // new and then B into C, and B is emptied afterwards.
  DODU_ASSIGN_OR_RETURN(store::RecNo added, NewRecord());
  chain.push_back(added);
  Status st;
  // Copying runs from the end of the chain backwards, so each record is read before it is
  // overwritten. The loop stops at the first error.
  for (size_t j = chain.size() - 1; j >= 1 && st.ok(); --j) {
    Result<store::Record> from = area_.table().Read(chain[j - 1]);
    if (!from.ok()) {
      st = from.status();
      break;
    }
    std::string bytes = from->bytes();
    st = ChangeRecord(ec_, area_, chain[j], [&](store::Record& rec) {
      std::string b = bytes;
      // The target record keeps its own first byte; every other byte comes from the record above
      // it.
      b[0] = rec.bytes()[0];
      rec = store::Record(rec.shared_layout(), std::move(b));
      return Status::Ok();
    });
  }
  if (st.ok()) {
    // The current record becomes blank. By default it keeps its CPF when the layout has one; a
    // clear_for_insert hook decides instead what the blank record takes from the old one.
    st = ChangeRecord(ec_, area_, chain[0], [&](store::Record& rec) {
      store::Record emptied = store::Record::Blank(rec.shared_layout());
      if (profile_.hooks.clear_for_insert) {
        profile_.hooks.clear_for_insert(emptied, rec);
      } else if (rec.layout().Find("CPF") != nullptr) {
        DODU_ASSIGN_OR_RETURN(std::string cpf, rec.GetText("CPF"));
        DODU_RETURN_IF_ERROR(emptied.PutText("CPF", cpf));
      }
      rec = std::move(emptied);
      return Status::Ok();
    });
  }
  // The appended record is unlocked even when a copy failed, and only then is the error returned.
  area_.table().UnlockRecord(added);
  DODU_RETURN_IF_ERROR(st);
  return FRESHORDER(chain[0]);
}

// Adds `count` records numbered right after the current line in the profile's line field. Nothing
// happens on the append row or when the profile has no line field.
Status RecordBrowser::InsertMany(int count) {
  std::optional<store::RecNo> n = current_recno();
  if (!n || profile_.line_field.empty()) return Status::Ok();
  const std::string& lf = profile_.line_field;
  DODU_ASSIGN_OR_RETURN(core::Decimal line, StoredNumber(area_.table(), *n, lf));
  // The line number is taken as a whole number; it is the base for both the new lines and the
  // renumbered ones.
  const int64_t base = line.ToScaled(0);
  // The rows that follow keep steps of 10 behind the new ones.
  std::vector<store::RecNo> after(rows_.begin() + cur_ + 1, rows_.end());
  // (Alt L leaves them: its new lines fit between current and current + 10.)
  int64_t next = base + 11;
  // When several lines are inserted the following rows are not renumbered; at most 9 new lines
  // (base + 1 to base + 9) fit below the next line, as the one-digit prompt allows.
  for (store::RecNo r : count == 1 ? after : std::vector<store::RecNo>{}) {
    DODU_RETURN_IF_ERROR(WriteField(ec_, area_, r, lf, core::Decimal::FromInt(next)));
    next += 10;
  }
  store::RecNo last = *n;
  // Each new record is unlocked before any error of its write is returned, so a failure leaves no
  // record locked.
  for (int i = 1; i <= count; ++i) {
    DODU_ASSIGN_OR_RETURN(store::RecNo added, NewRecord());
    Status st = ChangeRecord(ec_, area_, added, [&](store::Record& rec) {
      return rec.PutNumber(lf, core::Decimal::FromInt(base + i));
    });
    area_.table().UnlockRecord(added);
    DODU_RETURN_IF_ERROR(st);
    last = added;
  }
  // One insert puts the cursor on the new line; several leave it on the current one.
  return FRESHORDER(count == 1 ? last : *n);
}

// Renumbers the item or line column after the current row. Items count on in steps of 1 and lines
// in steps of 10 from the current value, and zero values are skipped and left as zero. From item
// 3, the following nonzero items become 4, 5, 6.
Status RecordBrowser::Renumber() {
  const std::string& f = cols_[col_].column().field;
  const bool item = !profile_.item_field.empty() && f == profile_.item_field;
  const bool line = !profile_.line_field.empty() && f == profile_.line_field;
  // A profile with neither an item field nor a line field ignores the key without a message.
  if (profile_.item_field.empty() && profile_.line_field.empty()) return Status::Ok();
  std::optional<store::RecNo> n = current_recno();
  if (!n) return Status::Ok();
  if (!item && !line) {
    screen::AVISOSN(ec_.tk, "Posicione o cursor sobre a coluna Item ou Linha");
    return Status::Ok();
  }
  DODU_ASSIGN_OR_RETURN(core::Decimal cur, StoredNumber(area_.table(), *n, f));
  // Item renumbering must start from a nonzero item, since zero items are the ones skipped below.
  if (item && cur.IsZero()) {
    screen::AVISOSN(ec_.tk,
                    core::Cp850("Só é possível reorganizar a partir de um item diferente de Zero"));
    return Status::Ok();
  }
  const std::string q = item ? "Reorganiza os nros dos Bens/dividas após esse Item?"
                             : "Reorganiza os nros das Linhas após esse Item?";
  if (!Confirm({core::Cp850(q)})) return Status::Ok();
  const int64_t step = item ? 1 : 10;
  int64_t next = cur.ToScaled(0) + step;
  std::vector<store::RecNo> after(rows_.begin() + cur_ + 1, rows_.end());
  for (store::RecNo r : after) {
    DODU_ASSIGN_OR_RETURN(core::Decimal v, StoredNumber(area_.table(), r, f));
    // A zero row is left as it is and does not use up a number.
    if (v.IsZero()) continue;
    DODU_RETURN_IF_ERROR(WriteField(ec_, area_, r, f, core::Decimal::FromInt(next)));
    next += step;
  }
  return FRESHORDER(*n);
}

// Sorts the list on the current column's order key; a column without one only beeps.
Status RecordBrowser::OrderByCurrentColumn() {
  const std::string& key = cols_[col_].column().order_key;
  if (key.empty()) {
    ec_.tk.Beep();
    return Status::Ok();
  }
  return OrderBy(key);
}

Status RecordBrowser::OrderBy(const std::string& key, const std::string& name) {
  temp_.reset();  // the file is this terminal's: a new order replaces it
  DODU_ASSIGN_OR_RETURN(temp_, TempIndex::Build(ec_.store, area_.table(), key, name));
  // A new order always starts the cursor on the first row, away from the append row.
  appending_ = false;
  cur_ = 0;
  top_ = 0;
  return Reload();
}

// Turns each line of the system clipboard into new records in the profile's description field, and
// does nothing when that field is unset or missing from the table layout.
Status RecordBrowser::PasteClipboard() {
  const std::string& f = profile_.description_field;
  if (f.empty() || area_.table().layout().Find(f) == nullptr) return Status::Ok();
  std::vector<std::string> lines = ClipboardLines(ec_.tk.terminal().GetClipboard());
  std::optional<store::RecNo> last;
  for (const std::string& line : lines) {
    std::vector<std::string> pieces;
    // When the profile has a piece width, NotePieces splits each line, and each piece gets its own
    // record.
    if (profile_.paste_piece_width > 0) {
      pieces = NotePieces(line);
    } else {
      pieces = {line};
    }
    for (const std::string& piece : pieces) {
      DODU_ASSIGN_OR_RETURN(store::RecNo added, NewRecord());
      Status st = ChangeRecord(ec_, area_, added, [&](store::Record& rec) {
        // The paste_row hook can fill the record's other fields before the text is written; if it
        // fails, the text is not written.
        if (profile_.hooks.paste_row) DODU_RETURN_IF_ERROR(profile_.hooks.paste_row(rec));
        return rec.PutText(f, piece);
      });
      area_.table().UnlockRecord(added);
      DODU_RETURN_IF_ERROR(st);
      last = added;
    }
  }
  // An empty clipboard adds nothing and leaves the cursor where it was.
  if (!last) return Status::Ok();
  return FRESHORDER(*last);
}

}  // namespace dodu::entry
