# Writes the page SOURCE to OUTPUT with each line's indentation taken off:
# the pages keep no text whose leading blanks count.
file(READ ${SOURCE} page)
string(REGEX REPLACE "\n[ ]+" "\n" page "${page}")
file(WRITE ${OUTPUT} "${page}")
