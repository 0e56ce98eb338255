// How the services and the screens over them show a folder to the operator.
#ifndef DODU_SERVICES_FOLDER_TEXT_H_
#define DODU_SERVICES_FOLDER_TEXT_H_

#include <string>

namespace dodu::services {

// `folder` with a final separator, unless it ends in a backslash or a slash
// already or is empty: a slash for a native name ("/srv/copia/"), as typed, a
// backslash for a drive's name ("C:\\COPIA\\").
inline std::string WithFinalSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') {
    folder += folder.front() == '/' ? '/' : '\\';
  }
  return folder;
}

}  // namespace dodu::services

#endif  // DODU_SERVICES_FOLDER_TEXT_H_
