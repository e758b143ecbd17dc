cmake_minimum_required(VERSION 3.25)
# Run at install time (cmake -P): puts beside the programs in KMM_DEST every DLL that they and the
# listed Qt plugins load, found by reading the import tables with objdump, transitively. DLLs that
# none of the search folders holds are Windows' own. Also copies the plugins themselves.
#   KMM_DEST      the install folder holding the .exe files
#   KMM_OBJDUMP   x86_64-w64-mingw32-objdump
#   KMM_DLL_DIRS  folders to take DLLs from (Qt's bin, the mingw runtime), ;-separated
#   KMM_QT_PLUGINS  Qt's plugin folder
#   KMM_PLUGINS   plugins as subfolder/file.dll, ;-separated
#   KMM_STRIP     x86_64-w64-mingw32-strip: the runtime DLLs come with their symbols
foreach(var KMM_DEST KMM_OBJDUMP KMM_DLL_DIRS KMM_QT_PLUGINS KMM_PLUGINS KMM_STRIP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WindowsDeploy.cmake needs ${var}")
  endif()
endforeach()
string(REPLACE "," ";" KMM_DLL_DIRS "${KMM_DLL_DIRS}")
string(REPLACE "," ";" KMM_PLUGINS "${KMM_PLUGINS}")

set(pending "")
foreach(plugin ${KMM_PLUGINS})
  get_filename_component(sub "${plugin}" DIRECTORY)
  file(COPY "${KMM_QT_PLUGINS}/${plugin}" DESTINATION "${KMM_DEST}/${sub}")
  list(APPEND pending "${KMM_DEST}/${plugin}")
endforeach()
file(GLOB programs "${KMM_DEST}/*.exe")
list(APPEND pending ${programs})

set(seen "")
while(pending)
  list(POP_FRONT pending binary)
  execute_process(COMMAND "${KMM_OBJDUMP}" -p "${binary}" OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  foreach(line ${imports})
    string(REGEX REPLACE "DLL Name: " "" dll "${line}")
    string(TOLOWER "${dll}" key)
    if(key IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${key}")
    foreach(dir ${KMM_DLL_DIRS})
      if(EXISTS "${dir}/${dll}")
        file(COPY "${dir}/${dll}" DESTINATION "${KMM_DEST}")
        execute_process(COMMAND "${KMM_STRIP}" --strip-unneeded "${KMM_DEST}/${dll}" COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND pending "${KMM_DEST}/${dll}")
        break()
      endif()
    endforeach()
  endforeach()
endwhile()
