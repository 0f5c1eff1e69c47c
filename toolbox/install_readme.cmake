# Installs README.md with the paths of this install in its examples, so that
# an installed copy can be followed as it is: "addpath build/bin" becomes
# "addpath <prefix>/lib/qda7720", build/bin/romprog <prefix>/bin/romprog,
# build/bin/srcrom.bin <prefix>/share/qda7720/srcrom.bin.
# Run at install time (install(SCRIPT)) with QDA_README, QDA_MEXDIR,
# QDA_BINDIR, QDA_DATADIR and QDA_DOCDIR set (relative to the prefix).
set(prefix "${CMAKE_INSTALL_PREFIX}")
file(READ "${QDA_README}" text)
string(REPLACE "addpath build/bin" "addpath ${prefix}/${QDA_MEXDIR}" text "${text}")
string(REPLACE "build/bin/romprog" "${prefix}/${QDA_BINDIR}/romprog" text "${text}")
string(REPLACE "build/bin/mksrcrom" "${prefix}/${QDA_BINDIR}/mksrcrom" text "${text}")
string(REPLACE "build/bin/srcrom.bin" "${prefix}/${QDA_DATADIR}/srcrom.bin" text "${text}")
string(REPLACE "build/bin/libqda7720_32.so" "${prefix}/${QDA_MEXDIR}/libqda7720_32.so" text "${text}")
string(REPLACE "From the source folder after `./test.sh` or `./demo.sh` (the plug-in is\nthen in `build/bin`), in `octave-cli` or MATLAB:"
       "Installed in `${prefix}` (the plug-in and its functions are in\n`${prefix}/${QDA_MEXDIR}`), in `octave-cli` or MATLAB:" text "${text}")
set(note "<!-- This copy was installed in ${prefix}: the examples use its paths. -->\n")
set(destination "$ENV{DESTDIR}${prefix}/${QDA_DOCDIR}")
file(MAKE_DIRECTORY "${destination}")
file(WRITE "${destination}/README.md" "${note}${text}")
message(STATUS "Installing: ${destination}/README.md (paths of this install)")
