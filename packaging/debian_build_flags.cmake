# The compiler and linker flags of a Debian package, as dpkg-buildflags gives them with every
# hardening feature on: stack protector, checked string and memory functions, read-only
# relocations bound at start, and file names relative to the source folder, so that two builds of
# one commit in two folders give the same programs. The programs read .qcf files brought in from
# the field; CI builds and tests with these flags so that the warnings they raise are caught.
option(VERTANUM_DEBIAN_BUILD_FLAGS
       "Build with the hardening and reproducibility flags of dpkg-buildflags" OFF)
if(NOT VERTANUM_DEBIAN_BUILD_FLAGS)
    return()
endif()

find_program(VERTANUM_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

# One variable of dpkg-buildflags as a list. Run in the source folder: its file-prefix map maps
# the folder it runs in to ".". The environment's own choices are not asked, so that one tree
# always gives one set of flags.
function(vertanum_dpkg_buildflags variable out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DEB_BUILD_OPTIONS
                DEB_BUILD_MAINT_OPTIONS=hardening=+all ${VERTANUM_DPKG_BUILDFLAGS} --get ${variable}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Optimisation and debug information are the build type's to choose.
    list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9sgz]?)$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

vertanum_dpkg_buildflags(CPPFLAGS preprocessor_flags)
vertanum_dpkg_buildflags(CXXFLAGS compiler_flags)
vertanum_dpkg_buildflags(LDFLAGS linker_flags)

# Stack clash protection and control-flow protection (branch targets marked for the CPU): the
# dpkg-buildflags of Debian 13 adds them with every hardening feature, that of Debian 12 not yet.
# Each where this compiler and processor have it; control-flow protection takes effect where the
# C library is built for it too.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
    string(MAKE_C_IDENTIFIER "VERTANUM_HAS${flag}" supported)
    if(NOT flag IN_LIST compiler_flags)
        check_cxx_compiler_flag(${flag} ${supported})
        if(${supported})
            list(APPEND compiler_flags ${flag})
        endif()
    endif()
endforeach()

# glibc's checked functions need optimisation (without it the headers warn, an error here), and
# under AddressSanitizer they would hide the calls it checks itself.
set(checked_functions "$<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:$<BOOL:${VERTANUM_SANITIZE}>>>")
foreach(flag IN LISTS preprocessor_flags)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
        add_compile_options("$<${checked_functions}:${flag}>")
    else()
        add_compile_options(${flag})
    endif()
endforeach()
add_compile_options(${compiler_flags})
# A build folder outside the source folder is mapped as well: the last matching map wins.
add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
add_link_options(${linker_flags})
