/*
 * Turns a terminal's settings record into the run's TerminalSettings and turns those settings back
 * into the fields stored on leaving. Reading starts from a default TerminalSettings and passes
 * each member's initial value as the fallback, so a field that an older record lacks keeps the
 * value a new record would have. Only part of what is read goes back through ExitFields: the QUE
 * choices, the MOS and IMP flags, ROTAANTER, ROTABACK, DIRPROV and OPCFIM are not written.
 */
#include "declaration/settings_defaults_terminal.h"

namespace dodu::declaration {

TerminalSettings ReadTerminalSettings(const FieldValues& r, std::string_view terminal) {
  TerminalSettings s;
  s.terminal = std::string(terminal);
  // The folder fields fall back to "" when missing.
  s.rotaanter = CharOf(r, "ROTAANTER");
  s.rotadoano = CharOf(r, "ROTADOANO");
  s.rotarecei = CharOf(r, "ROTARECEI");
  s.rotajava = CharOf(r, "ROTAJAVA");
  s.rotaback = CharOf(r, "ROTABACK");
  s.dirtrab = CharOf(r, "DIRTRAB");
  s.dirprov = CharOf(r, "DIRPROV");
  // Derived from the ROTAJAVA just read, so this line must come after that one.
  s.locirpf = LocIrpf(s.rotajava);

  PrintSelection& p = s.print;
  p.queimp = static_cast<int>(IntOf(r, "QUEIMP", p.queimp));
  p.quemod = static_cast<int>(IntOf(r, "QUEMOD", p.quemod));
  p.quepag = static_cast<int>(IntOf(r, "QUEPAG", p.quepag));
  p.quecon = static_cast<int>(IntOf(r, "QUECON", p.quecon));
  p.compaga = static_cast<int>(IntOf(r, "COMPAGA", p.compaga));
  p.impbem = CharOf(r, "IMPBEM", p.impbem);
  p.impbal = CharOf(r, "IMPBAL", p.impbal);
  p.mosimp = CharOf(r, "MOSIMP", p.mosimp);
  p.mostel = CharOf(r, "MOSTEL", p.mostel);
  p.moscpf = CharOf(r, "MOSCPF", p.moscpf);
  p.maresq = static_cast<int>(IntOf(r, "MARESQ", p.maresq));
  p.inifol = static_cast<int>(IntOf(r, "INIFOL", p.inifol));
  p.lineti = static_cast<int>(IntOf(r, "LINETI", p.lineti));
  p.nro_lin = static_cast<int>(IntOf(r, "NRO_LIN", p.nro_lin));
  // Called after all the print fields are read, so it sees the complete selection.
  MontaItens(p);  // a stored index outside its list is brought back into it

  s.env_stat = static_cast<int>(IntOf(r, "ENV_STAT", s.env_stat));
  s.opc_tran = static_cast<int>(IntOf(r, "OPC_TRAN", s.opc_tran));
  s.soeste = static_cast<int>(IntOf(r, "SOESTE", s.soeste));
  s.opttran = static_cast<int>(IntOf(r, "OPTTRAN", s.opttran));
  s.opcfim = static_cast<int>(IntOf(r, "OPCFIM", s.opcfim));
  s.ult_cpf = CharOf(r, "ULT_CPF");
  s.xdrive = CharOf(r, "XDRIVE", s.xdrive);
  s.opcirpf = CharOf(r, "OPCIRPF", s.opcirpf);
  s.nomeag = OperatorName(CharOf(r, "NOMEAG"), terminal);
  s.ultback = DateOf(r, "ULTBACK");
  return s;
}

FieldValues ExitFields(const TerminalSettings& s) {
  // NOMEAG is written back as held. A blank name, once read as "USUARIO DO TERMINAL " plus the
  // terminal, is stored in that form from the first exit on.
  return {
      CharField("NOMEAG", s.nomeag),
      CharField("ROTADOANO", s.rotadoano),
      CharField("ROTARECEI", s.rotarecei),
      CharField("ROTAJAVA", s.rotajava),
      CharField("ULT_CPF", s.ult_cpf),
      CharField("DIRTRAB", s.dirtrab),
      NumericField("OPTTRAN", s.opttran),
      NumericField("SOESTE", s.soeste),
      DateField("ULTBACK", s.ultback),
      CharField("OPCIRPF", s.opcirpf),
      NumericField("ENV_STAT", s.env_stat),
      NumericField("MARESQ", s.print.maresq),
      NumericField("INIFOL", s.print.inifol),
      NumericField("LINETI", s.print.lineti),
      NumericField("NRO_LIN", s.print.nro_lin),
      NumericField("OPC_TRAN", s.opc_tran),
      CharField("XDRIVE", s.xdrive),
  };
}

}  // namespace dodu::declaration
