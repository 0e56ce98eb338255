// Main-menu option 34, e-mail to a taxpayer (Opções › E-mail):
//   34 (1)  "Configura o Email": the office's SMTP server, user name, sender
//           address and password in the installation's defaults (table 43);
//           the password is typed hidden and stored only when memorised;
//   34 (2)  "Prepara o Email": the taxpayer by CPF (F1 lists the register; a
//           taxpayer of another folder of the list is found too), the
//           recipient's address from the register (it may be changed), the
//           subject, a file to attach, and whether the pending notices and a
//           letter go in the text; the mail may be sent at once, and another
//           prepared after it;
//   34 (3)  the mail prepared last sent (services/mail.h, MANDA_EMAIL).
// The mail being prepared lives for the run of the program; nothing is
// stored about mails sent.
#ifndef DODU_SHELL_INTERNAL_MAIL_OPTIONS_H_
#define DODU_SHELL_INTERNAL_MAIL_OPTIONS_H_

#include "entry/entry_context.h"
#include "entry/profile.h"
#include "shell/dispatcher.h"
#include "shell/station.h"

namespace dodu::shell {

// The status-line hints of the fields (UTF-8).
inline constexpr char kHintServer[] =
    "Informe o endereço SMTP. ex: smtp.provedor.com (smtps:// TLS, smtp:// aberto)";
inline constexpr char kHintUser[] = "Normalmente o nome antes do @ no email";
inline constexpr char kHintPassword[] = "Informe a sua senha para enviar email";
inline constexpr char kHintSender[] =
    "Informe o email de quem vai enviar. Não precisa ser a mesma do usuário";
inline constexpr char kHintMemorise[] =
    "Ao memorizar a senha ela não será pedida a cada email enviado";
inline constexpr char kHintCpf[] = "CPF do contribuinte que será mandado o email. F1 mostra todos.";
inline constexpr char kHintRecipient[] = "Email do contribuinte. Pode ser alterado. ";
inline constexpr char kHintSubject[] = "Informe o assunto ou título do Email";
inline constexpr char kHintAttachment[] = "Caminho e nome do Arquivo a ser enviado.";
inline constexpr char kHintPending[] = "Se for enviar as pendências marque com a letra S";
inline constexpr char kHintLetter[] = "Marque com S para enviar um texto editado em cartas";

// Registers 34 (1, 2, 3). Every reference must outlive the registry.
void RegisterMailOptions(ActionRegistry& registry, Station& st, entry::EntryContext& entry,
                         entry::ProfileRegistry& profiles);

}  // namespace dodu::shell

#endif  // DODU_SHELL_INTERNAL_MAIL_OPTIONS_H_
