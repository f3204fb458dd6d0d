# bash completion for yunjing                              -*- shell-script -*-
# Options after "-"; folders after --dir; files after the options that read one.

_yunjing() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    # --dir=folder: bash splits at "=" (it is in COMP_WORDBREAKS).
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    case $prev in
        --dir)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
        -i | --input-file | --download-archive | --config | --cookies)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        -j | --jobs)
            mapfile -t COMPREPLY < <(compgen -W '1 2 3 4 5 6 7 8' -- "$cur")
            return
            ;;
        --site-domain | --proxy | --limit-rate | --wait | --retries | --timeout)
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        local options='-i --input-file --dir --site-domain -c --continue -j --jobs --proxy
            --no-album --write-metadata -s --simulate --json --download-archive --config
            --no-config --cookies --limit-rate --wait --random-wait --retries --timeout
            --write-xmp --demo -q --quiet -h --help -V --version'
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    fi
}
complete -F _yunjing yunjing
