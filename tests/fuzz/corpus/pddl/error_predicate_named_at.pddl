(define (domain d)
(:types obj loc)
(:predicates
  (at ?o - obj ?l - loc)))
