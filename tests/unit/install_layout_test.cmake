# Script mode: installs the build in BUILD_DIR under the prefix /usr into STAGE_DIR (as a
# package build does with DESTDIR) and checks that the program, its desktop entry and its
# icons land where a Linux desktop looks for them, with the content of the source tree.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${STAGE_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${STAGE_DIR}"
          "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

set(root "${STAGE_DIR}/usr")
set(failures "")
function(expect_same installed source)
  if(NOT EXISTS "${root}/${installed}")
    string(APPEND failures "  missing ${installed}\n")
  elseif(source AND NOT IS_DIRECTORY "${source}")
    file(SHA256 "${root}/${installed}" have)
    file(SHA256 "${source}" want)
    if(NOT have STREQUAL want)
      string(APPEND failures "  ${installed} differs from ${source}\n")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

expect_same(bin/velomar "")
foreach(size 16 24 32 48)
  expect_same(share/icons/hicolor/${size}x${size}/apps/velomar.png
              "${SOURCE_DIR}/icons/icon_${size}x${size}.png")
endforeach()
expect_same(share/icons/hicolor/256x256/apps/velomar.png "${SOURCE_DIR}/icons/icon.png")
set(desktop share/applications/org.quendel.velomar.desktop)
expect_same(${desktop} "${SOURCE_DIR}/config/org.quendel.velomar.desktop")

if(EXISTS "${root}/${desktop}")
  # The desktop starts the installed program by name and shows the installed icon.
  file(STRINGS "${root}/${desktop}" entry)
  foreach(line "[Desktop Entry]" "Type=Application" "Exec=velomar" "Icon=velomar")
    if(NOT line IN_LIST entry)
      string(APPEND failures "  ${desktop} lacks the line '${line}'\n")
    endif()
  endforeach()
endif()

if(failures)
  message(FATAL_ERROR "install layout under ${root}:\n${failures}")
endif()
