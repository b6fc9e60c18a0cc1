(define (domain d)
(:requirements :typing)
(:Predicates (p)))
