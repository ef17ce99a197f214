# cmake -DPROGRAM=zkv -DDRAWING_PROGRAM=zkv-render -P loads_no_qt.cmake:
# fails when PROGRAM loads a Qt, OpenGL or D-Bus library (as ldd lists what
# the dynamic loader would load), or when DRAWING_PROGRAM, which draws with
# Qt and OpenGL, shows none (the check would then see nothing).
set(gui_libraries "lib(Qt[0-9]*[A-Za-z]*|GL|GLX|OpenGL|EGL|dbus-[0-9])\\.so")

function(loaded_gui_libraries program result)
  execute_process(COMMAND ldd ${program} OUTPUT_VARIABLE listed ERROR_VARIABLE problem
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed (${status}): ${problem}")
  endif()
  string(REGEX MATCHALL "${gui_libraries}[^ \t\n]*" found "${listed}")
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

loaded_gui_libraries(${PROGRAM} in_program)
if(in_program)
  string(REPLACE ";" ", " in_program "${in_program}")
  message(FATAL_ERROR "${PROGRAM} loads GUI libraries: ${in_program}")
endif()
loaded_gui_libraries(${DRAWING_PROGRAM} in_drawing)
if(NOT in_drawing MATCHES "libQt6Gui")
  message(FATAL_ERROR "ldd lists no Qt Gui for ${DRAWING_PROGRAM}: the check sees nothing")
endif()
message(STATUS "${PROGRAM} loads no Qt; ${DRAWING_PROGRAM} loads ${in_drawing}")
