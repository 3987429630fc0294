# The page's font: the monospace font cut down to the glyphs of the 256 PC
# codes, as WOFF2.
get_filename_component(work ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND ${NODE} --no-experimental-fetch ${GLYPHS} OUTPUT_FILE ${OUTPUT}.txt COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND pyftsubset ${FONT} --text-file=${OUTPUT}.txt --flavor=woff2 --layout-features=
                        --no-hinting --desubroutinize --output-file=${OUTPUT}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUTPUT}.txt)
