/*
 * Builds the default records for the settings tables and reads typed values back out of records
 * held as name and value lists. Records are plain vectors searched by name, so reading takes the
 * first field with a name, while ApplyFields rewrites every field that bears it. The typed readers
 * return the caller's fallback when a field is absent or holds another kind, so old or partial
 * records can be read without failing. The folder helpers choose "\" or "/" from the shape of the
 * name, not from the platform.
 */
#include "declaration/settings_defaults.h"

#include <cctype>
#include <utility>

#include "declaration/internal/tables.h"

namespace dodu::declaration {
namespace {

using internal::Trimmed;

core::Date Ymd(int y, int m, int d) { return *core::Date::FromYmd(y, m, d); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The due dates of the eight quotas of this exercise.
const core::Date kDueDates[8] = {Ymd(2020, 6, 30),  Ymd(2020, 7, 31),  Ymd(2020, 8, 31),
                                 Ymd(2020, 9, 30),  Ymd(2020, 10, 30), Ymd(2020, 11, 30),
                                 Ymd(2020, 12, 30), Ymd(2021, 1, 29)};
// A scaled integer with four decimals: 40301 becomes 4.0301, the rate that both DefineDefaults and
// DueDateRefresh write.
const core::Decimal kDollarRate = core::Decimal::FromScaled(40301, 4);

FieldValues DueDateFields() {
  FieldValues f;
  // The names run from VCTO1 to VCTO8, and index 0 of kDueDates goes to VCTO1.
  for (int i = 0; i < 8; ++i) f.push_back(DateField("VCTO" + std::to_string(i + 1), kDueDates[i]));
  return f;
}

}  // namespace

FieldValue CharField(std::string name, std::string text) {
  return {std::move(name), FieldData(std::move(text))};
}
FieldValue NumericField(std::string name, int64_t whole) {
  return {std::move(name), FieldData(core::Decimal::FromInt(whole))};
}
FieldValue NumericField(std::string name, core::Decimal value) {
  return {std::move(name), FieldData(value)};
}
FieldValue DateField(std::string name, core::Date date) { return {std::move(name), FieldData(date)}; }
FieldValue LogicalField(std::string name, bool value) { return {std::move(name), FieldData(value)}; }

// The name must match exactly, with no case folding or trimming.
const FieldValue* FindField(const FieldValues& record, std::string_view name) {
  for (const FieldValue& f : record) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

std::string CharOf(const FieldValues& record, std::string_view name, std::string fallback) {
  const FieldValue* f = FindField(record, name);
  // A field that is present but of another kind, such as a number read as text, gives the fallback
  // just as an absent one does. A text field that is all blanks comes back as "", not as the
  // fallback.
  if (f == nullptr || !std::holds_alternative<std::string>(f->value)) return fallback;
  return Trimmed(std::get<std::string>(f->value));
}

core::Decimal DecimalOf(const FieldValues& record, std::string_view name, core::Decimal fallback) {
  const FieldValue* f = FindField(record, name);
  if (f == nullptr || !std::holds_alternative<core::Decimal>(f->value)) return fallback;
  return std::get<core::Decimal>(f->value);
}

int64_t IntOf(const FieldValues& record, std::string_view name, int64_t fallback) {
  const FieldValue* f = FindField(record, name);
  if (f == nullptr || !std::holds_alternative<core::Decimal>(f->value)) return fallback;
  // The decimal is cut to a whole number by truncation, so a stored 15.7 reads as 15.
  return std::get<core::Decimal>(f->value).ToScaled(0, core::Rounding::kTruncate);
}

core::Date DateOf(const FieldValues& record, std::string_view name, core::Date fallback) {
  const FieldValue* f = FindField(record, name);
  if (f == nullptr || !std::holds_alternative<core::Date>(f->value)) return fallback;
  return std::get<core::Date>(f->value);
}

// Each change overwrites every field of that name, not only the first. A name the record lacks is
// appended at the end, so existing fields keep their order. Example: record {A=1, B=2} with
// changes {B=5, C=7} gives {A=1, B=5, C=7}.
void ApplyFields(FieldValues& record, const FieldValues& changes) {
  for (const FieldValue& c : changes) {
    bool found = false;
    for (FieldValue& f : record) {
      if (f.name == c.name) {
        f.value = c.value;
        found = true;
      }
    }
    if (!found) record.push_back(c);
  }
}

// ---- CONFIG -------------------------------------------------------------------

OutsideFolders WindowsOutsideFolders() {
  return {"C:\\KEVA2019", "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2020\\APLICACAO\\DADOS",
          "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2019\\TRANSMITIDAS", "C:\\DODU2020"};
}

// Trailing slashes are dropped so the joins below never double them. A bare "/" becomes empty, so
// the result is "/KEVA2019" rather than "//KEVA2019". Example: "/srv//" becomes "/srv", which
// gives "/srv/KEVA2019".
OutsideFolders NativeOutsideFolders(std::string_view base, std::string_view program_folder) {
  std::string root(base);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root == "/") root.clear();
  return {root + "/KEVA2019", root + "/ProgramasRFB/IRPF2020/APLICACAO/DADOS",
          root + "/ProgramasRFB/IRPF2019/TRANSMITIDAS", std::string(program_folder)};
}

// ROTAJAVA starts out equal to ROTARECEI, and both come from the data folder in the outside
// folders. DIRTRAB is derived from the installation folder and the terminal rather than taken from
// the input.
FieldValues ConfigDefaults(const ConfigInput& in) {
  // ULT_TER, ULT_MOD and NOVOIT are reserved: written as 0, 1 and nothing.
  return {
      CharField("NRO_TERM", in.terminal),
      CharField("ROTAANTER", in.outside.rotaanter),
      CharField("ROTADOANO", in.rotadef),
      CharField("ROTAREANT", in.outside.rotareant),
      CharField("ROTARECEI", in.outside.rotarecei),
      CharField("ROTAJAVA", in.outside.rotarecei),
      CharField("DIRTRAB", TerminalWorkFolder(in.rotadef, in.terminal)),
      CharField("DIRPROV", in.dirdef),
      CharField("DIRINST", in.outside.dirinst),
      NumericField("QUEIMP", 1),
      NumericField("QUEMOD", 1),
      NumericField("QUEPAG", 1),
      NumericField("QUECON", 1),
      NumericField("ENV_STAT", 2),
      NumericField("MARESQ", 0),
      NumericField("INIFOL", 0),
      NumericField("LINETI", 6),
      NumericField("NRO_LIN", 60),
      NumericField("OPC_TRAN", 7),
      NumericField("COMPAGA", 1),
      CharField("IMPBEM", "1"),
      CharField("IMPBAL", "1"),
      CharField("MOSIMP", "S"),
      CharField("MOSTEL", "S"),
      CharField("MOSCPF", ""),
      NumericField("ULT_TER", 0),
      NumericField("ULT_MOD", 1),
      CharField("ULT_CPF", ""),
      CharField("XDRIVE", "C"),
      NumericField("SOESTE", 9),
      NumericField("OPTTRAN", 0),
      DateField("ULTBACK", in.today),
      CharField("OPCIRPF", "J"),
      CharField("NOMEAG", ""),
      NumericField("OPCFIM", 0),
  };
}

std::string TerminalWorkFolder(std::string_view installation_folder, std::string_view terminal) {
  // Example: for ("C:\DODU", "07"), a backslash is appended first, giving "C:\DODU\TRAB07". A
  // blank folder gives just "TRAB07".
  return WithFolderSeparator(installation_folder) + "TRAB" + std::string(terminal);
}

std::string OperatorName(std::string_view nomeag, std::string_view terminal) {
  std::string name = Trimmed(nomeag);
  if (name.empty()) return "USUARIO DO TERMINAL " + std::string(terminal);
  return name;
}

std::string WithFolderSeparator(std::string_view folder) {
  std::string f = Trimmed(folder);
  // A blank folder stays "", which is how LocIrpf returns "" for a blank ROTAJAVA.
  if (f.empty()) return f;
  if (IsSeparator(f.back())) return f;
  // The first character decides the style: a name starting with "/" is native, and anything else,
  // such as "C:\X" or a relative "dados", gets "\".
  return f + (f.front() == '/' ? "/" : "\\");
}

std::string LocIrpf(std::string_view rotajava) { return WithFolderSeparator(rotajava); }

// Splits the name at either separator and compares each component with the constant after
// upper-casing it. The result is everything before the matching component, including the separator
// that precedes it. Example: "/opt/irpf/Aplicacao/dados" yields "/opt/irpf/", and a name whose
// first component matches yields "".
std::optional<std::string> OfficialProgramRoot(std::string_view folder) {
  static constexpr std::string_view kComponent = "APLICACAO";
  size_t start = 0;
  // The loop runs while start is at most the size, so the last component, which has no separator
  // after it, is still tested. After that component, start passes the size and the loop ends.
  while (start <= folder.size()) {
    size_t end = start;
    while (end < folder.size() && !IsSeparator(folder[end])) ++end;
    std::string_view part = folder.substr(start, end - start);
    if (part.size() == kComponent.size()) {
      bool same = true;
      for (size_t i = 0; i < part.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(part[i])) != kComponent[i]) same = false;
      }
      if (same) return std::string(folder.substr(0, start));
    }
    start = end + 1;
  }
  return std::nullopt;
}

// ---- DEFINE -------------------------------------------------------------------

FieldValues DefineDefaults() {
  FieldValues f = DueDateFields();
  FieldValues rest = {
      NumericField("VAL_SEG", core::Decimal::FromScaled(400, 2)),
      NumericField("VAL_BYTE", core::Decimal::FromScaled(300, 2)),
      NumericField("VAL_MIN", 120),
      NumericField("COMO_SAL", 2),
      NumericField("TEMP_SAL", 15),
      NumericField("TEMP_DES", 4),
      NumericField("VAL_CPMF", 0),
      NumericField("VAL_DOLAR", kDollarRate),
      CharField("PROCESSA", "N"),
      CharField("PROGCOMP", "S"),
  };
  f.insert(f.end(), rest.begin(), rest.end());
  return f;
}

bool NeedsDueDateRefresh(const FieldValues& define_record) {
  // Only VCTO1 is compared; the other seven dates are not examined.
  return DateOf(define_record, "VCTO1") == Ymd(2020, 4, 30);
}

// Gives the same eight due dates and dollar rate as a new record, so applying it brings an old
// record's values in line with DefineDefaults.
FieldValues DueDateRefresh() {
  FieldValues f = DueDateFields();
  f.push_back(NumericField("VAL_DOLAR", kDollarRate));
  return f;
}

// Every read uses the readers' own fallbacks, so absent or mistyped fields read as zero, "" or a
// default date. adatvenc always gets eight entries.
InstallationSettings ReadInstallationSettings(const FieldValues& r) {
  InstallationSettings s;
  s.val_seg = DecimalOf(r, "VAL_SEG");
  s.val_byte = DecimalOf(r, "VAL_BYTE");
  s.val_min = DecimalOf(r, "VAL_MIN");
  s.como_sal = static_cast<int>(IntOf(r, "COMO_SAL"));
  s.temp_sal = static_cast<int>(IntOf(r, "TEMP_SAL"));
  s.temp_des = static_cast<int>(IntOf(r, "TEMP_DES"));
  s.val_cpmf = DecimalOf(r, "VAL_CPMF");
  s.bol_banco = kBolBanco;  // the record's BOL_BANCO is not read
  s.bol_nosnro = IntOf(r, "BOL_NOSNRO");
  s.ser_smtp = CharOf(r, "SER_SMTP");
  s.nom_usua = CharOf(r, "NOM_USUA");
  s.ema_usua = CharOf(r, "EMA_USUA");
  s.sen_usua = CharOf(r, "SEN_USUA");
  s.memoriz = CharOf(r, "MEMORIZ");
  s.ver_atual = CharOf(r, "VER_ATUAL");
  s.processa = CharOf(r, "PROCESSA");
  s.progcomp = CharOf(r, "PROGCOMP");
  s.statrava = static_cast<int>(IntOf(r, "STATRAVA"));
  for (int i = 1; i <= 8; ++i) s.adatvenc.push_back(DateOf(r, "VCTO" + std::to_string(i)));
  s.nvaldolar = DecimalOf(r, "VAL_DOLAR");
  // The rate is rendered in six characters with four decimals. When it does not fit, the text is
  // six asterisks.
  s.cvaldolar = s.nvaldolar.ToField(6, 4).value_or("******");
  return s;
}

// ---- ListaIMP -----------------------------------------------------------------

FieldValues PrinterDefaults(std::string_view terminal, std::string_view default_printer) {
  return {
      CharField("NRO_TERM", std::string(terminal)),
      CharField("NOMEIMP", "NAO DOS"),
      CharField("IPADRAO", std::string(default_printer)),
      // "<018>" and "<015>": the characters 18 and 15 (normal and condensed
      // pitch), which is what the two-character fields hold.
      CharField("SEQ0", "\x12"),
      CharField("SEQ1", "\x0F"),
  };
}

// ---- CORES --------------------------------------------------------------------

FieldValues ColourDefaults(std::string_view terminal) {
  return {
      CharField("NRO_TERM", std::string(terminal)),
      NumericField("COR_TEL1", 30),
      NumericField("COR_TEL2", 31),
      NumericField("COR_TEL3", 63),
      NumericField("COR_MENS", 112),
      NumericField("COR_PEGA", 15),
      NumericField("COR_HELP", 112),
      NumericField("COR_FERID", 28),
      NumericField("COR_ESCOL", 79),
      NumericField("COR_ENCHE", 31),
      CharField("COR_1_CLI", "GR+/B"),
      CharField("COR_2_CLI", "W+/B"),
      CharField("COR_INI", "W+/B"),
      CharField("COR_SAY", "N/W+"),
      CharField("COR_GET", "W/N"),
      CharField("COR_CLI_HE", "N/W"),
      CharField("COR_ESC_CL", "W/R+"),
      CharField("COR_ENCH_C", "W+/B"),
  };
}

CompositeColours BuildCompositeColours(const FieldValues& colours) {
  FieldValues defaults = ColourDefaults("");
  auto get = [&](std::string_view name) {
    // A stored text value wins even when it is blank. The ColourDefaults value is used only when
    // the field is missing or is not text.
    return CharOf(colours, name, CharOf(defaults, name));
  };
  auto composite = [&](const std::string& first) {
    // Joins five parts: the given colour, COR_GET, two quoted "N/N" parts and COR_SAY. With the
    // defaults, cornorm is N/W+,W/N,"N/N","N/N",N/W+.
    return first + "," + get("COR_GET") + ",\"N/N\",\"N/N\"," + get("COR_SAY");
  };
  CompositeColours c;
  c.cornorm = composite(get("COR_SAY"));
  c.corlimp = composite(get("COR_1_CLI"));
  c.corsele = composite(get("COR_CLI_HE"));
  c.invisivel = "W/W,W/W,N/N,N/N,W/W";
  // With the defaults this gives GR+/B,W/R+,W+/B,W+/B,W+/B,W+/B.
  c.cormenu = get("COR_1_CLI") + "," + get("COR_ESC_CL") + "," + get("COR_ENCH_C") + "," +
              get("COR_ENCH_C") + "," + get("COR_2_CLI") + "," + get("COR_2_CLI");
  c.coraten = "R/W*";
  return c;
}

}  // namespace dodu::declaration
