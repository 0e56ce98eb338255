/*
 * Fills table 80 with one summary record per CPF and base year, read from transmitted
 * declarations, and shows that table read only. BUSCAESTA finds the year's folder from the
 * station's hand-over settings and lists its .DEC files. Inside WithHistoryTable it reads, parses
 * and stores each file, counting those read and those passed over. Store keys records by CPF
 * followed by year, so reading a year again rewrites its records rather than doubling them. Option
 * 20 runs BUSCAESTA for each requested year; option 20 sub 6 opens the table and browses it
 * through profile 41.
 */
#include "shell/history_years.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "declaration/record_fields.h"
#include "entry/edita.h"
#include "handover/official_folder.h"
#include "import/history_summary.h"
#include "platform/paths.h"
#include "screen/message_box.h"
#include "shell/internal/handover_station.h"
#include "shell/internal/list_columns.h"
#include "shell/internal/screen_helpers.h"
#include "store/opener.h"
#include "store/rec_lock.h"

namespace dodu::shell {
namespace {

using core::Cp850;
using declaration::CharField;
using declaration::NumericField;

constexpr store::WorkAreaId kHistoryArea = store::WorkAreaId::OfTable(80);

using screen_helpers::Utf8Box;

// The box of a folder without transmitted declarations; ROTAJAVA as typed.
Status NoDeclarations(Station& st) {
  // ROTAJAVA is held in code page 850 and padded with blanks, so it is converted and trimmed for
  // the box. Returning NotFound makes BUSCAESTA fail for that year.
  std::string shown = core::Cp850ToUtf8(st.menu.rotajava);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  Utf8Box(st.tk,
          {"Na pasta " + shown + " não existe nenhuma declaração transmitida!",
           "Confira a pasta local do programa da Receita!"},
          8);
  return Status::NotFound("no transmitted declarations");
}

std::string UpperAscii(std::string s) {
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
  // which would be undefined behaviour.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The ".DEC" files of `folder`, by name with case ignored.
std::vector<std::string> DeclarationFiles(platform::Env& env, const std::string& folder) {
  std::vector<std::string> out;
  Result<std::vector<platform::DirEntry>> entries = env.ListDir(folder);
  // An unreadable folder yields no files, which BUSCAESTA reports as a folder without
  // declarations.
  if (!entries.ok()) return out;
  for (const platform::DirEntry& e : *entries) {
    const std::string up = UpperAscii(e.name);
    // The size test skips a file named just ".DEC"; directories are skipped whatever their name.
    if (!e.is_dir && up.size() > 4 && up.compare(up.size() - 4, 4, ".DEC") == 0)
      out.push_back(e.name);
  }
  // Stable, so names that differ only in case keep the listing's order; "b.dec" and "A.DEC" come
  // out as "A.DEC", "b.dec".
  std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return UpperAscii(a) < UpperAscii(b);
  });
  return out;
}

declaration::FieldValues HistoryFields(const import::HistorySummary& s) {
  // Profile 41 shows these fields under the same names.
  return {CharField("CPF", s.cpf),
          CharField("ANOBASE", s.anobase),
          CharField("NOMECONTR", s.nomecontr),
          CharField("COMPLETA", s.completa),
          NumericField("RESULTAD", s.resultad),
          NumericField("TOTIMPOS", s.totimpos),
          NumericField("TOTRTRIB", s.totrtrib),
          NumericField("TOTRISEN", s.totrisen),
          NumericField("TOTRTRIE", s.totrtrie),
          NumericField("TOTPAGTO", s.totpagto),
          NumericField("BASECALC", s.basecalc),
          NumericField("ABATIMEN", s.abatimen),
          NumericField("ALIQEFET", s.aliqefet),
          NumericField("BENSANA", s.bensana),
          NumericField("BENSBASE", s.bensbase),
          NumericField("DIVANA", s.divana),
          NumericField("DIVBASE", s.divbase),
          NumericField("VALIRPF", s.valirpf)};
}

// The record of the summary's CPF and year found (and rewritten) or appended.
Status Store(Station& st, store::WorkArea& history, const import::HistorySummary& s) {
  const declaration::FieldValues fields = HistoryFields(s);
  // The key is the CPF followed by the year, so a second file for the same taxpayer and year
  // overwrites the first. BUSCAESTA walks the files from the last name backwards, so the file with
  // the lowest name is stored last and wins.
  DODU_ASSIGN_OR_RETURN(bool found, history.Seek(s.cpf + s.anobase));
  if (found) return declaration::WriteCurrentFields(st.ctx, history, fields);
  return declaration::AppendFields(st.ctx, history, fields);
}

using list_columns::ShownColumn;

// Profile 41: table 80 by CPF and year, read only.
Result<entry::Profile> BuildHistoryList(entry::EntryContext&, int) {
  entry::Profile p;
  p.number = kHistoryProfile;
  p.area = kHistoryArea;
  p.order = 1;
  p.rect = {2, 0, 22, 79};
  p.frame = 1;
  p.title = Cp850("Histórico das declarações transmitidas");
  const char* money = "@E 999,999,999.99";
  p.columns = {ShownColumn("Nome do Contribuinte", "substr(NOMECONTR,1,25)", ""),
               ShownColumn("Ano", "ANOBASE", ""),
               ShownColumn("Completa", "COMPLETA", ""),
               ShownColumn("Saldo do IR", "VALIRPF", money),
               ShownColumn("Rend. tributáveis", "TOTRTRIB", money),
               ShownColumn("Rend. isentos", "TOTRISEN", money),
               ShownColumn("Trib. exclusiva", "TOTRTRIE", money),
               ShownColumn("Pagamentos", "TOTPAGTO", money),
               ShownColumn("Deduções", "ABATIMEN", money),
               ShownColumn("Base de cálculo", "BASECALC", money),
               ShownColumn("Imposto devido", "TOTIMPOS", money),
               ShownColumn("Alíquota efetiva", "ALIQEFET", "@E 99.99"),
               ShownColumn("Bens anterior", "BENSANA", money),
               ShownColumn("Bens atual", "BENSBASE", money),
               ShownColumn("Dívidas anterior", "DIVANA", money),
               ShownColumn("Dívidas atual", "DIVBASE", money),
               ShownColumn("CPF", "CPF", "@R 999.999.999-99")};
  // Keeps the taxpayer's name in view while the other columns scroll.
  p.frozen = 1;
  // Read only: no cell may be edited, every delete is refused, and Del or Ins are reported as
  // handled so the browser does nothing with them.
  p.hooks.pre_edit = [](entry::RecordBrowser&, int) { return false; };
  p.hooks.confirm_delete = [](entry::RecordBrowser&, const store::Record&) { return false; };
  p.hooks.key = [](entry::RecordBrowser&, screen::Key key) {
    const bool changes = key.type == screen::KeyType::kDel || key.type == screen::KeyType::kIns;
    return changes ? entry::KeyOutcome::kHandled : entry::KeyOutcome::kNotMine;
  };
  return p;
}

// Table 80 open in its area for the time of `body`, the selected area kept.
template <typename F>
Status WithHistoryTable(Station& st, F body) {
  const store::WorkAreaId before = st.areas.current();
  Status opened = store::ABERTURA(st.ctx, st.areas, 80);
  store::WorkArea* history = st.areas.Get(kHistoryArea);
  Status result = opened;
  // An open that succeeds without yielding the area is treated as a missing table.
  if (opened.ok() && history == nullptr) result = Status::NotFound("ULTANOS");
  if (result.ok()) result = body(*history);
  // The area is closed and the earlier selection restored whatever happened, so table 80 is not
  // left open; the body runs only after a successful open.
  st.areas.Close(kHistoryArea);
  st.areas.Select(before);
  return result;
}

}  // namespace

Result<HistoryRun> BUSCAESTA(Station& st, const std::string& year) {
  const handover::HandoverSettings hs = StationHandoverSettings(st, 20);
  std::optional<std::string> folder;
  // A folder is found only when the official folder is set and its transmitted folder resolves;
  // otherwise the run stops with the no-declarations box.
  if (!hs.official_folder.empty()) {
    if (std::optional<std::string> now = handover::TransmittedFolder(hs.official_folder))
      folder = handover::ExerciseFolder(*now, year);
  }
  if (!folder) return NoDeclarations(st);
  const std::vector<std::string> files = DeclarationFiles(st.env, *folder);
  if (files.empty()) return NoDeclarations(st);

  HistoryRun run;
  Status written = WithHistoryTable(st, [&](store::WorkArea& history) -> Status {
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      const std::string path = platform::JoinPath(*folder, *it);
      st.tk.SetStatusLine(Cp850("Lendo ") + *it);
      Result<std::string> bytes = platform::ReadWholeFile(st.env, path);
      // A file that cannot be read stops the whole run, leaving the files after it unread.
      if (!bytes.ok()) {
        Utf8Box(st.tk, {"Erro de leitura", core::Cp850ToUtf8(*it)}, 8);
        return Status::IoError(*it + ": " + bytes.status().message());
      }
      Result<import::HistorySummary> summary = import::ReadHistorySummary(*it, *bytes);
      // A file the reader rejects is only counted as passed over, and the loop goes on.
      if (!summary.ok()) {
        // The reader's text names the file, the line and the record.
        (void)screen::AVISOSN(st.tk, std::vector<std::string>{summary.status().message()}, 8);
        ++run.passed_over;
        continue;
      }
      DODU_RETURN_IF_ERROR(Store(st, history, *summary));
      ++run.read;
    }
    return Status::Ok();
  });
  st.tk.SetStatusLine("");
  if (!written.ok()) {
    // Read errors have already had their box, and lock failures get none here; any other failure
    // is shown before returning.
    if (written.code() != StatusCode::kIoError && !written.IsLocked())
      Utf8Box(st.tk, {core::Cp850ToUtf8(written.ToString())}, 8);
    return written;
  }
  std::string count = std::to_string(run.read);
  // Pads the count to four characters, so 7 becomes "   7"; counts from 10000 up are not cut.
  if (count.size() < 4) count.insert(0, 4 - count.size(), ' ');
  Utf8Box(st.tk, {"Buscado dados de " + count + " contribuintes do anobase " + year}, 0);
  return run;
}

void RegisterHistoryOption(ActionRegistry& registry, Station& st, entry::EntryContext& entry,
                           entry::ProfileRegistry& profiles) {
  profiles.Register(kHistoryProfile, BuildHistoryList);
  registry.Register(20, [&st](ActionContext& a) {
    bool all = true;
    // BUSCAESTA is called before the && so every year is fetched even after one fails; the option
    // reports true only if all of them succeed.
    for (const std::string& year : HistoryYears(a.sub1)) all = BUSCAESTA(st, year).ok() && all;
    return all;
  });
  registry.Register(20, 6, [&st, &entry, &profiles](ActionContext&) {
    // The browse runs with table 80 opened around it, so profile 41 finds its area, and the table
    // is closed afterwards.
    Status st_browse = WithHistoryTable(st, [&](store::WorkArea&) -> Status {
      return entry::EDITA(entry, profiles, kHistoryProfile).status();
    });
    if (!st_browse.ok() && !st_browse.IsLocked())
      Utf8Box(st.tk, {core::Cp850ToUtf8(st_browse.ToString())}, 8);
    return st_browse.ok();
  });
}

}  // namespace dodu::shell
