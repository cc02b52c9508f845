# The hardening Debian builds its own packages with (dpkg-buildflags with hardening=+all):
# fortified C library calls, the stack protector and its clash protection, control-flow
# protection where the processor has it and format strings checked, in the optimised builds
# (fortified calls need the optimiser; the debug builds' objects stay as they were in the
# compiler cache); relocations read-only and bound at start in every build, the packages being
# made of debug builds too. Programs are position-independent already
# (CMAKE_POSITION_INDEPENDENT_CODE). Not under the sanitizers, which check the same at run time.
option(BRENVALDA_HARDENING "Harden the builds as Debian hardens its packages" ON)
if(BRENVALDA_HARDENING AND NOT BRENVALDA_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32)
  set(optimised "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>")
  add_compile_options(
    "$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>"
    "$<${optimised}:-fstack-protector-strong>" "$<${optimised}:-fstack-clash-protection>"
    "$<${optimised}:-Wformat>" "$<${optimised}:-Werror=format-security>")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
    add_compile_options("$<${optimised}:-fcf-protection>")
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
