# bash completion for rx4160; source it, or install it as
# /usr/share/bash-completion/completions/rx4160.

_rx4160() {
    local cur prev words cword
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev=""
    ((COMP_CWORD > 0)) && prev="${COMP_WORDS[COMP_CWORD - 1]}"

    local commands="list idn measure scpi status errors config help"
    local global="--trace --timeout --help"

    case "$prev" in
        --function) COMPREPLY=($(compgen -W "volt_dc volt_ac curr_dc curr_ac res fres" -- "$cur")); return ;;
        --trigger) COMPREPLY=($(compgen -W "imm bus ext hold ttlt0 ttlt1 ttlt2 ttlt3 ttlt4 ttlt5 ttlt6 ttlt7" -- "$cur")); return ;;
        --range) COMPREPLY=($(compgen -W "auto" -- "$cur")); return ;;
        --trace) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --timeout | --nplc | --count) COMPREPLY=(); return ;;
    esac

    # The command: the first word that is not an option or an option's value.
    local i command="" sub=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
            --trace | --timeout) ((i++)) ;;
            -*) ;;
            *)
                if [[ -z "$command" ]]; then
                    command="${COMP_WORDS[i]}"
                elif [[ "$command" == config && -z "$sub" ]]; then
                    sub="${COMP_WORDS[i]}"
                fi
                ;;
        esac
    done

    local options=""
    case "$command" in
        "") COMPREPLY=($(compgen -W "$commands $global" -- "$cur")); return ;;
        config)
            if [[ -z "$sub" ]]; then
                COMPREPLY=($(compgen -W "save load" -- "$cur"))
                return
            fi
            ;;
        help) COMPREPLY=($(compgen -W "$commands" -- "$cur")); return ;;
        list | idn | status | errors) options="--csv --json" ;;
        measure) options="--function --range --nplc --count --trigger --csv --json" ;;
    esac
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$options $global" -- "$cur"))
    elif [[ "$command" == config ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

complete -F _rx4160 rx4160
